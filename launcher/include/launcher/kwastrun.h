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

    TShapedImage *ShapedImage1;

    void FormShow();

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void centreOnScreen();

    GameStarter startGame_;
};
