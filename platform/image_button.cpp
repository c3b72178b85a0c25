#include "platform/image_button.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace ltkw {
namespace {

// A right or middle release belongs to the image button under the pointer, wherever that button
// was pressed: on another image button, on the background, in the list or the memo. Qt hands a
// release to the widget that took the press, so the release is caught where it enters a window,
// once, before any widget sees it.
class ReleaseRouter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::MouseButtonRelease || !watched->isWindowType())
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::RightButton && mouse->button() != Qt::MiddleButton)
            return false;
        // The image under the pointer, found in the window itself: the image buttons live in
        // the program's own windows, and this asks no window system where the pointer is.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() != watched)
                continue;
            if (auto *target =
                    qobject_cast<ImageButton *>(top->childAt(mouse->position().toPoint())))
                target->release(mouse->button());
            break;
        }
        return false;
    }
};

} // namespace

ImageButton::ImageButton(QWidget *parent) : Picture(parent) {
    setCursor(Qt::PointingHandCursor);
    static QPointer<ReleaseRouter> router;
    if (router == nullptr && qApp != nullptr) {
        router = new ReleaseRouter(qApp);
        qApp->installEventFilter(router);
    }
}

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
    // A right or middle release is routed where it enters the window (ReleaseRouter).
}

} // namespace ltkw
