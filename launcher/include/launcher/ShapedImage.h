#pragma once

#include "core/regionstream.h"
#include "launcher/device_picture.h"
#include "platform/picture.h"

#include <QRegion>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// Holder of one window region, or none. A window given the region as its outline keeps its own
// copy, so releasing the held region never changes an outline already applied.
class TRegionType {
  public:
    std::optional<std::vector<ltkw::region::Rect>> region;

    [[nodiscard]] QRegion toQRegion() const;
    void release() { region.reset(); }
};

// A picture that turns the window holding it into a borderless, shaped window that can be dragged
// by the picture. It fills its parent and always sits at the parent's top-left corner.
class TShapedImage : public ltkw::Picture {
    Q_OBJECT
    // The control's properties under their own names; the C++ accessors follow Qt's style
    // (name(), setName()). Width and Height read the widget's own size; a size that is set gives
    // way to the alignment, so a control aligned to the client keeps its parent's size.
    Q_PROPERTY(TRegionType *Mask READ maskHolder WRITE setMaskHolder)
    Q_PROPERTY(bool Draggable READ draggable WRITE setDraggable)
    Q_PROPERTY(int Top READ top WRITE setTop)
    Q_PROPERTY(int Left READ left WRITE setLeft)
    Q_PROPERTY(int Width READ width WRITE setWidth)
    Q_PROPERTY(int Height READ height WRITE setHeight)
  public:
    enum class Align { None, Client };

    explicit TShapedImage(QWidget *parent = nullptr);
    ~TShapedImage() override;

    [[nodiscard]] int top() const { return y(); }
    [[nodiscard]] int left() const { return x(); }
    // Whatever is given, the control stays at the top-left corner.
    virtual void setTop(int value);
    virtual void setLeft(int value);
    virtual void setWidth(int value);
    virtual void setHeight(int value);

    [[nodiscard]] Align align() const { return align_; }
    void setAlign(Align align);

    // The Mask property: the holder of the outline last read. Not QWidget's mask(), which is the
    // widget's own clip region.
    [[nodiscard]] TRegionType *maskHolder() const { return mask_.get(); }
    // Takes over a holder, which the control then frees; none is ignored.
    void setMaskHolder(TRegionType *holder);

    // The false setting keeps the window where it is when the picture is dragged.
    [[nodiscard]] bool draggable() const { return draggable_; }
    void setDraggable(bool on) { draggable_ = on; }

    // The stored outline ("Mask2"): reading applies it to the parent window.
    void readMask2(std::span<const std::uint8_t> stream);
    [[nodiscard]] std::vector<std::uint8_t> writeMask2() const;
    [[nodiscard]] ltkw::region::Error lastMaskError() const { return maskError_; }

    // The picture drawn at twice the size, with its outline at that size. On a scaled screen the
    // control shows the picture at the screen's own resolution from these, and gives the window
    // the outline in its device pixels, instead of enlarging the picture and its outline pixel
    // by pixel. They are read from `source` when a scaled screen first asks for them, so that an
    // unscaled start decodes no large picture. A new picture drops them.
    struct Sharp {
        QImage twice;
        std::vector<ltkw::Rect> outline;
    };
    void setSharpPicture(std::function<Sharp()> source);
    // Draws the picture at `fit` of its size (at most 1), from the sharp picture, for a screen
    // too small for it; its outline follows.
    void setFit(qreal fit);

  protected:
    void pictureChanged() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

  private:
    void adoptParent();
    void realign();
    // Shows the sharp picture at the window's device pixel ratio, where that is not 1.
    void followDevicePixels();

    std::unique_ptr<TRegionType> mask_ = std::make_unique<TRegionType>();
    ltkw::region::Error maskError_ = ltkw::region::Error::None;
    Align align_ = Align::Client;
    bool draggable_ = true;
    std::optional<QPoint> pressedAt_; // the left button's press, until a move starts
    bool handMove_ = false; // moving the window by hand: the window manager offers no move
    QPoint handMoveGrab_;
    std::function<Sharp()> sharpSource_;
    std::optional<Sharp> sharp_;
    std::optional<DevicePicture> shown_; // the sharp picture at shownScale_ on shownRatio_
    qreal shownRatio_ = 1;
    qreal shownScale_ = 1;
    qreal fit_ = 1;
};
