#pragma once

#include "core/framegeometry.h"

#include <QColor>
#include <QPixmap>
#include <QWidget>

// A windowless-style background control: a bitmap, tiled when smaller than the control, or a
// plain colour; then an optional 3D border; then a caption. A click switches it to its active
// look for good. Setters marked "repaints at once" paint synchronously and need a parent.
class TFrame : public QWidget {
    Q_OBJECT
    // The control's properties under their own names; the C++ accessors follow Qt's style
    // (name(), setName()).
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QPixmap InActiveBitmap READ inActiveBitmap WRITE setInActiveBitmap)
    Q_PROPERTY(QPixmap ActiveBitmap READ activeBitmap WRITE setActiveBitmap)
    Q_PROPERTY(bool Actived READ actived WRITE setActived)
    Q_PROPERTY(int Border READ border WRITE setBorder)
  public:
    using Attach = ltkw::frame::Attach;
    using BevelStyle = ltkw::frame::BevelStyle;
    using Alignment = ltkw::frame::Alignment;

    // Where the frame stays within its parent as the parent changes size.
    enum class Align { None, Top, Bottom, Left, Right, Client };

    explicit TFrame(QWidget *parent = nullptr);

    [[nodiscard]] Align align() const { return align_; }
    void setAlign(Align align);

    [[nodiscard]] QString caption() const { return caption_; }
    void setCaption(const QString &caption); // shows at the next repaint

    [[nodiscard]] QColor color() const;
    void setColor(const QColor &color);

    [[nodiscard]] Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment alignment); // repaints at once

    [[nodiscard]] const QPixmap &inActiveBitmap() const { return inactive_; }
    [[nodiscard]] QPixmap &inActiveBitmap() { return inactive_; }
    void setInActiveBitmap(const QPixmap &bitmap); // no repaint

    [[nodiscard]] const QPixmap &activeBitmap() const { return active_; }
    [[nodiscard]] QPixmap &activeBitmap() { return active_; }
    void setActiveBitmap(const QPixmap &bitmap); // repaints at once

    [[nodiscard]] bool actived() const { return actived_; }
    void setActived(bool actived); // repaints at once

    [[nodiscard]] Attach attach() const { return attach_; }
    void setAttach(Attach attach); // repaints at once

    [[nodiscard]] int border() const { return border_; }
    void setBorder(int width); // keeps only widths above 0; repaints at once either way

    [[nodiscard]] BevelStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BevelStyle style); // repaints at once

    // The look switch and OnClick of a click.
    void click();

  signals:
    void OnClick();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void repaintNow();
    void applyAlign();
    void drawBackground(QPainter &painter, const QPixmap &bitmap) const;

    QString caption_;
    QColor color_;
    bool colorSet_ = false;
    Alignment alignment_ = Alignment::Center;
    QPixmap inactive_;
    QPixmap active_;
    bool actived_ = false;
    Attach attach_ = Attach::None;
    int border_ = 1;
    BevelStyle borderStyle_ = BevelStyle::Raised;
    Align align_ = Align::None;
    bool secondPressOfDoubleClick_ = false;
};
