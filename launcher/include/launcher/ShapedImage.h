#pragma once

#include "core/regionstream.h"
#include "platform/picture.h"

#include <QRegion>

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
    Q_PROPERTY(bool Draggable READ Draggable WRITE setDraggable)
    Q_PROPERTY(int top READ top WRITE SetTop)
    Q_PROPERTY(int left READ left WRITE SetLeft)
    Q_PROPERTY(int width READ width WRITE SetWidth)
    Q_PROPERTY(int height READ height WRITE SetHeight)
  public:
    enum class Align { None, Client };

    explicit TShapedImage(QWidget *parent = nullptr);
    ~TShapedImage() override;

    // Places the control on `parent`, as Qt's setParent does: a top-level parent (a form) loses
    // its border, and the control goes to its top-left corner and fills it.
    void SetParent(QWidget *parent);

    [[nodiscard]] int top() const { return y(); }
    [[nodiscard]] int left() const { return x(); }
    // Whatever is given, the control stays at the top-left corner.
    virtual void SetTop(int value);
    virtual void SetLeft(int value);
    virtual void SetWidth(int value);
    virtual void SetHeight(int value);

    [[nodiscard]] Align align() const { return align_; }
    void setAlign(Align align);

    [[nodiscard]] TRegionType *Mask() const { return mask_.get(); }
    // Takes over a holder, which the control then frees; none is ignored.
    void assignMask(TRegionType *holder);

    // The false setting keeps the window where it is when the picture is dragged.
    [[nodiscard]] bool Draggable() const { return draggable_; }
    void setDraggable(bool on) { draggable_ = on; }

    // The stored outline ("Mask2"): reading applies it to the parent window.
    void ReadMask2(std::span<const std::uint8_t> stream);
    [[nodiscard]] std::vector<std::uint8_t> WriteMask2() const;
    [[nodiscard]] ltkw::region::Error lastMaskError() const { return maskError_; }

  protected:
    void pictureChanged() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

  private:
    void adoptParent();
    void realign();

    std::unique_ptr<TRegionType> mask_ = std::make_unique<TRegionType>();
    ltkw::region::Error maskError_ = ltkw::region::Error::None;
    Align align_ = Align::Client;
    bool draggable_ = true;
    bool handMove_ = false; // moving the window by hand: the window manager offers no move
    QPoint handMoveGrab_;
};
