#include "platform/image_button.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

namespace ltkw {

ImageButton::ImageButton(QWidget *parent) : Picture(parent) { setCursor(Qt::PointingHandCursor); }

void ImageButton::press(Qt::MouseButton button) {
    move(x() + 1, y() + 1);
    emit mouseDown(button);
}

void ImageButton::release(Qt::MouseButton button) {
    move(x() - 1, y() - 1);
    emit mouseUp(button);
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
        return;
    }
    // Qt holds the mouse for every button; a right or middle release belongs to whatever image
    // button lies under the pointer now.
    auto *target =
        qobject_cast<ImageButton *>(QApplication::widgetAt(event->globalPosition().toPoint()));
    if (target != nullptr)
        target->release(button);
}

} // namespace ltkw
