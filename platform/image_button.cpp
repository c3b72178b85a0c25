#include "platform/image_button.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QMouseEvent>

namespace ltkw {
namespace {

class AccessibleImageButton : public QAccessibleWidget {
  public:
    explicit AccessibleImageButton(ImageButton *button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    [[nodiscard]] QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    [[nodiscard]] QString localizedActionName(const QString &name) const override {
        return name == pressAction() ? QStringLiteral("Indrukken")
                                     : QAccessibleWidget::localizedActionName(name);
    }
    [[nodiscard]] QString localizedActionDescription(const QString &name) const override {
        return name == pressAction() ? QStringLiteral("Indrukken: klikt op de knop")
                                     : QAccessibleWidget::localizedActionDescription(name);
    }
    void doAction(const QString &name) override {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // The click runs once the screen reader's call has returned: the dialog or the print
        // job it starts would hold the call, and the screen reader with it, until it ends.
        QMetaObject::invokeMethod(static_cast<ImageButton *>(widget()), &ImageButton::activate,
                                  Qt::QueuedConnection);
    }
};

} // namespace

QAccessibleInterface *accessibleImageButton(ImageButton *button) {
    return new AccessibleImageButton(button);
}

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

void ImageButton::setAction(QAction *action) {
    if (action_ != nullptr)
        disconnect(action_, nullptr, this, nullptr);
    action_ = action;
    if (action != nullptr)
        connect(action, &QAction::triggered, this, &ImageButton::clickByKey);
}

void ImageButton::activate() {
    if (action_ == nullptr)
        clickByKey();
    else if (action_->isEnabled())
        action_->trigger();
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
