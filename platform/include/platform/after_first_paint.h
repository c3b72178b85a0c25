#pragma once
// Work that waits for a widget's first painting: the rest of a window built once what the user
// sees first is on the screen.

#include <QObject>

#include <functional>

class QWidget;

namespace ltkw {

// Runs `action` from the event loop once `painted` has painted for the first time, and so once
// the window's painting that drew it is done; never after `owner` is gone.
void afterFirstPaint(QWidget *painted, QObject *owner, std::function<void()> action);

} // namespace ltkw
