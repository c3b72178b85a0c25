/*
 * Runs an action once, from the event loop, after a widget's first paint event, through an event
 * filter that then deletes itself.
 */
#include "platform/after_first_paint.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace ltkw {
namespace {

class AfterFirstPaint : public QObject {
  public:
    AfterFirstPaint(QWidget *painted, QObject *owner, std::function<void()> action)
        : QObject(owner), action_(std::move(action)) {
        painted->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued because a filter sees the event before the widget does: called directly, the
            // action would run ahead of the painting.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    action_();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    std::function<void()> action_;
};

} // namespace

void afterFirstPaint(QWidget *painted, QObject *owner, std::function<void()> action) {
    // The owner holds it as a child: an owner destroyed before the action's turn takes the action
    // with it.
    new AfterFirstPaint(painted, owner, std::move(action));
}

} // namespace ltkw
