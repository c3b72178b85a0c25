#pragma once

#include <QWidget>

#include <functional>

class TShapedImage;

// The splash window: one shaped picture; showing it starts the game.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    using GameStarter = std::function<void()>;

    // `startGame` opens "kwastgame.exe" through the desktop's shell unless a test gives another.
    explicit TForm1(GameStarter startGame = {}, QWidget *parent = nullptr);

    // Another start while this splash shows: the splash comes to the front, as it is; the game
    // is not started again.
    void bringToFront();
    // Fits the splash into `available` (a screen's free area): smaller where its size does not
    // fit, kept in proportion and sharp; as it is wherever it fits.
    void fitInto(const QRect &available);

  protected:
    void showEvent(QShowEvent *event) override;

  private slots:
    void FormShow();

  private:
    void centreOnScreen();

    TShapedImage *ShapedImage1; // found by tests under this object name

    GameStarter startGame_;
};
