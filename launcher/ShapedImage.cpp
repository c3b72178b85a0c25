#include "launcher/ShapedImage.h"

#include "launcher/window_outline.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace region = ltkw::region;

QRegion TRegionType::toQRegion() const {
    if (!region)
        return {};
    QList<QRect> rects;
    rects.reserve(static_cast<qsizetype>(region->size()));
    for (const auto &r : *region)
        rects.append(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
    QRegion out;
    out.setRects(rects.constData(), static_cast<int>(rects.size()));
    return out;
}

TShapedImage::TShapedImage(QWidget *parent) : ltkw::Picture(nullptr) {
    setParent(parent);
    if (parent == nullptr)
        adoptParent(); // no parent change to hear of: top and left still go to 0
}

TShapedImage::~TShapedImage() = default;

// Placing the control on a parent is Qt's own setParent, so the parent change event does the
// rest: a top-level parent (a form) loses its border, and the control goes to its top-left
// corner and fills it.
bool TShapedImage::event(QEvent *event) {
    if (event->type() == QEvent::ParentAboutToChange && parentWidget() != nullptr)
        parentWidget()->removeEventFilter(this);
    const bool handled = ltkw::Picture::event(event);
    if (event->type() == QEvent::ParentChange)
        adoptParent();
    return handled;
}

void TShapedImage::adoptParent() {
    if (QWidget *parent = parentWidget()) {
        parent->installEventFilter(this);
        // A form shows no border around its shaped picture. Changing a window's flags hides
        // it; a form that was shown is shown again.
        if (parent->isWindow() && !parent->windowFlags().testFlag(Qt::FramelessWindowHint)) {
            const bool shown = parent->isVisible();
            parent->setWindowFlag(Qt::FramelessWindowHint, true);
            if (shown)
                parent->show();
        }
    }
    setTop(0);
    setLeft(0);
    realign();
}

void TShapedImage::setTop(int) { move(x(), 0); }
void TShapedImage::setLeft(int) { move(0, y()); }

void TShapedImage::setWidth(int value) {
    resize(value, QWidget::height());
    realign();
}

void TShapedImage::setHeight(int value) {
    resize(QWidget::width(), value);
    realign();
}

void TShapedImage::setAlign(Align align) {
    align_ = align;
    realign();
}

void TShapedImage::realign() {
    if (align_ == Align::Client && parentWidget() != nullptr)
        setGeometry(parentWidget()->rect());
}

bool TShapedImage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        realign();
    return ltkw::Picture::eventFilter(watched, event);
}

void TShapedImage::setMaskHolder(TRegionType *holder) {
    if (holder == nullptr || holder == mask_.get())
        return;
    mask_.reset(holder); // the previous holder goes; an applied outline stays as it is
}

void TShapedImage::readMask2(std::span<const std::uint8_t> stream) {
    const auto result = region::read(stream);
    maskError_ = result.error;
    mask_->release();
    if (!result.rects)
        return; // no region, or one that cannot be made: the window keeps its full rectangle
    if (!region::fitsWindowOutline(*result.rects)) {
        maskError_ = region::Error::OutOfRange; // it would wrap round, not clip
        return;
    }
    mask_->region = result.rects;
    if (QWidget *window = parentWidget()) {
        window->winId(); // the outline needs the window to exist
        window->setMask(mask_->toQRegion());
    }
}

std::vector<std::uint8_t> TShapedImage::writeMask2() const { return region::write(mask_->region); }

void TShapedImage::pictureChanged() {
    // Unlike a plain picture: no resizing to the picture and no repaint here.
    rebuildShown();
    mask_->release(); // the window keeps the outline it has
    sharpSource_ = {};
    sharp_.reset();
    shown_.reset();
}

void TShapedImage::setSharpPicture(std::function<Sharp()> source) {
    sharpSource_ = std::move(source);
    sharp_.reset();
    shown_.reset();
    followDevicePixels();
    update();
}

void TShapedImage::setFit(qreal fit) {
    fit_ = std::clamp<qreal>(fit, 0.05, 1);
    followDevicePixels();
    update();
}

void TShapedImage::followDevicePixels() {
    QWidget *form = parentWidget();
    const qreal ratio = devicePixelRatioF();
    const qreal scale = ratio * fit_; // device pixels of the picture per pixel of its 1x drawing
    if (!sharpSource_ || form == nullptr || (ratio == 1 && fit_ == 1)) {
        // Back on an unscaled screen: the stored outline again, with the picture it belongs to.
        if (shown_ && form != nullptr && mask_->region)
            form->setMask(mask_->toQRegion());
        shown_.reset();
        return;
    }
    if (shown_ && shownRatio_ == ratio && shownScale_ == scale)
        return;
    if (!sharp_)
        sharp_ = sharpSource_();
    if (sharp_->twice.isNull() || sharp_->outline.empty()) {
        shown_.reset(); // no sharp picture to be had: the picture enlarged, as it is
        return;
    }
    shown_ = devicePicture(sharp_->twice, sharp_->outline, scale, ratio);
    shownRatio_ = ratio;
    shownScale_ = scale;
    // Qt's outline is in pixels, which the screen enlarges: it holds every device pixel of the
    // outline, so that nothing of the picture is clipped where the window system takes only it
    // (Wayland: there the picture's own clear pixels draw the outline); where it takes device
    // pixels (X11), the outline becomes exactly the device outline.
    QRegion cover;
    for (const auto &r : shown_->outline)
        cover += QRect(QPoint(static_cast<int>(std::floor(r.left / ratio)),
                              static_cast<int>(std::floor(r.top / ratio))),
                       QPoint(static_cast<int>(std::ceil(r.right / ratio)) - 1,
                              static_cast<int>(std::ceil(r.bottom / ratio)) - 1));
    form->winId(); // the outline needs the window to exist
    form->setMask(cover);
    setDeviceOutline(form, shown_->outline);
}

void TShapedImage::paintEvent(QPaintEvent *event) {
    followDevicePixels(); // the window may have gone to a screen of another scale
    if (!shown_) {
        ltkw::Picture::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), shown_->image);
}

void TShapedImage::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !draggable_)
        return;
    // The move starts once the pointer moves with the button held. A window manager asked to
    // move the window at the press takes the pointer a moment later; a quick click's release
    // that came before then never reaches it, and the window would stick to the pointer.
    pressedAt_ = event->globalPosition().toPoint();
    handMoveGrab_ = *pressedAt_ - window()->pos();
}

void TShapedImage::mouseMoveEvent(QMouseEvent *event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        pressedAt_.reset();
        handMove_ = false;
        return;
    }
    const QPoint at = event->globalPosition().toPoint();
    if (pressedAt_ && (at - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
        pressedAt_.reset();
        // The window manager moves the window once it has taken the pointer, from where the
        // pointer then is. Until then, and where no window manager offers a move, the window
        // follows the pointer by hand until the button is released.
        if (QWindow *handle = window()->windowHandle(); handle != nullptr)
            handle->startSystemMove();
        handMove_ = true;
    }
    if (handMove_)
        window()->move(at - handMoveGrab_);
}

void TShapedImage::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        pressedAt_.reset();
        handMove_ = false;
    }
}
