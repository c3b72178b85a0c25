#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace ltkw {

// A picture asset: on a screen scaled by more than one, its twice-as-large drawing
// ("name@2x.png" beside "name.png") when there is one, so that it stays sharp.
[[nodiscard]] QPixmap loadPicture(const QString &path);
// The image at `path` as it is drawn, at any scale; a PNG is read without asking the other
// image formats' plugins.
[[nodiscard]] QImage readImage(const QString &path);

// A fixed picture. It sizes itself to its image; with stretch on it fills its own size instead.
// A transparent picture leaves unpainted every pixel of its bottom-left pixel's colour.
class Picture : public QWidget {
    Q_OBJECT
  public:
    explicit Picture(QWidget *parent = nullptr);

    void setPicture(const QPixmap &pixmap);
    [[nodiscard]] const QPixmap &picture() const { return source_; }
    void setTransparent(bool on);
    [[nodiscard]] bool transparent() const { return transparent_; }
    void setStretch(bool on);
    [[nodiscard]] bool stretch() const { return stretch_; }
    [[nodiscard]] QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent *event) override;
    // Runs whenever the picture is replaced, before anything is repainted.
    virtual void pictureChanged();
    // Prepares the picture for painting, with its transparent colour made clear.
    void rebuildShown();

  private:
    QPixmap source_;
    QPixmap shown_; // the source with its transparent colour made clear
    bool transparent_ = false;
    bool stretch_ = false;
};

} // namespace ltkw
