#include "platform/image_button.h"

#include <QMouseEvent>
#include <QPointer>

namespace ltkw {

ImageButton::ImageButton(QWidget *parent) : Picture(parent) { setCursor(Qt::PointingHandCursor); }

void ImageButton::press(Qt::MouseButton button) { emit mouseDown(button); }

void ImageButton::release(Qt::MouseButton button) { emit mouseUp(button); }

void ImageButton::clickByKey() {
    QPointer<ImageButton> alive(this);
    press(Qt::LeftButton);
    if (alive)
        emit clicked();
    if (alive)
        release(Qt::LeftButton);
}

void ImageButton::mousePressEvent(QMouseEvent *event) {
    secondPressOfDoubleClick_ = false;
    press(event->button());
}

void ImageButton::mouseDoubleClickEvent(QMouseEvent *event) {
    // The double click's second press only moves the image; its action ran on the first.
    secondPressOfDoubleClick_ = true;
    press(event->button());
}

void ImageButton::mouseReleaseEvent(QMouseEvent *event) {
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton) {
        const bool click =
            !secondPressOfDoubleClick_ && rect().contains(event->position().toPoint());
        secondPressOfDoubleClick_ = false;
        if (click) {
            QPointer<ImageButton> alive(this);
            emit clicked();
            if (!alive)
                return;
        }
        release(button);
    }
    // A right or middle release is routed where it enters the window (ltkw::Application).
}

} // namespace ltkw
