/*
 * Puts windows where their whole frame can be reached, in two independent halves.
 * placeFrameOnScreen moves a window at once by the size it has now, and for a hidden window
 * without a frame leaves a FramePlacer behind, which repeats the move once the frame's size is
 * known. RestoredFrameFitter follows a window's state, move and resize events and uses fitInside
 * to bring a restored frame back into the work area. Both watchers are event filters that let
 * every event pass on, and both are children of the window, which deletes them with itself.
 */
#include "platform/placement.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace ltkw {
namespace {

// Watches a window until its frame appears, then places it by that frame and goes. A window
// hidden before that (or never framed: no window manager) needs no more.
class FramePlacer : public QObject {
  public:
    // The class has no Q_OBJECT macro, so placeFrameOnScreen finds an earlier placer by this name
    // instead of by its type.
    static constexpr const char *kName = "ltkw-frame-placer";

    FramePlacer(QWidget &window, const QRect &screen, int heightParts)
        : QObject(&window), window_(&window), screen_(screen), heightParts_(heightParts) {
        setObjectName(QLatin1String(kName));
        window.installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != window_ || done_)
            return false;
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            if (window_->frameGeometry().size() != window_->size()) {
                // Set before the move, which can send a Move event straight back into this filter;
                // deleteLater only acts once the event loop runs again.
                done_ = true;
                window_->move(
                    placeOnScreen(screen_, window_->frameGeometry().size(), heightParts_));
                deleteLater();
            }
            break;
        case QEvent::Hide:
            done_ = true;
            deleteLater();
            break;
        default:
            break;
        }
        return false;
    }

  private:
    QPointer<QWidget> window_;
    QRect screen_;
    int heightParts_;
    bool done_ = false;
};

} // namespace

QPoint placeOnScreen(const QRect &screen, QSize size, int heightParts) {
    const QSize free = screen.size() - size;
    // A 1000 x 700 window on a 1920 x 1080 screen at 0,0 leaves 920 x 380 free, so with
    // heightParts 3 it stands at 460,126. A heightParts below 1 counts as 1, which keeps the
    // division valid.
    return {screen.left() + std::max(free.width() / 2, 0),
            screen.top() + std::max(free.height() / std::max(heightParts, 1), 0)};
}

void placeFrameOnScreen(QWidget &window, const QRect &screen, int heightParts) {
    window.move(placeOnScreen(screen, window.frameGeometry().size(), heightParts));
    // The place asked for last counts.
    delete window.findChild<QObject *>(QLatin1String(FramePlacer::kName),
                                       Qt::FindDirectChildrenOnly);
    if (!window.isVisible() && window.frameGeometry().size() == window.size())
        new FramePlacer(window, screen, heightParts);
}

QRect fitInside(const QRect &client, const QMargins &frame, const QRect &area) {
    QRect outer = client.marginsAdded(frame);
    // Shrinking comes first: std::clamp needs its lower bound at or below its upper one, which
    // holds only when the frame is no larger than the area.
    outer.setSize(outer.size().boundedTo(area.size()));
    outer.moveLeft(std::clamp(outer.left(), area.left(), area.right() + 1 - outer.width()));
    outer.moveTop(std::clamp(outer.top(), area.top(), area.bottom() + 1 - outer.height()));
    return outer.marginsRemoved(frame);
}

namespace {

// Neither maximised, minimised nor full screen.
bool restored(const QWidget &window) {
    return (window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized |
                                    Qt::WindowFullScreen)) == Qt::WindowNoState;
}

} // namespace

RestoredFrameFitter::RestoredFrameFitter(QWidget *window) : QObject(window), window_(window) {
    window->installEventFilter(this);
}

bool RestoredFrameFitter::eventFilter(QObject *watched, QEvent *event) {
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::WindowStateChange: {
        // From maximised to restored; any other change of state ends it.
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // Kept until the next change of state, so that moves and resizes arriving later still lead
        // to a fit.
        restoredFromMaximised_ =
            change->oldState().testFlag(Qt::WindowMaximized) && restored(*window_);
        fit();
        break;
    }
    case QEvent::Resize:
    case QEvent::Move:
        fit();
        break;
    default:
        break;
    }
    return false;
}

void RestoredFrameFitter::fit() {
    const QScreen *s = window_->screen();
    if (!restoredFromMaximised_ || !restored(*window_) || s == nullptr)
        return;
    const QRect area = s->availableGeometry();
    const QRect frame = window_->frameGeometry();
    if (frame.top() >= area.top() && frame.width() <= area.width() &&
        frame.height() <= area.height())
        return;
    const QRect client = window_->geometry();
    const QRect fitted =
        fitInside(client,
                  QMargins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom()),
                  area);
    // The new geometry brings Move and Resize events back into this method, which returns early
    // once the frame fits.
    if (fitted != client)
        window_->setGeometry(fitted);
}

} // namespace ltkw
