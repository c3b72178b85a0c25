#pragma once
// A deletion into the trash, run off the window's thread: a copy of a large log into the home
// trash takes seconds, and meanwhile the window keeps painting and answering.

#include "logbook/log_files.h"

#include <functional>

class QWidget;

namespace ltkw {

// Runs `work` on a thread of its own and waits for it in a nested event loop, so the window
// keeps painting and answering (a window manager's ping). Where it takes longer than
// kProgressAfterMs a progress dialog shows, whose Cancel makes the progress that `work` is
// given answer false. Returns what `work` returned; rethrows what it threw.
class TrashJob {
  public:
    static constexpr int kProgressAfterMs = 500;
    using Work = std::function<TrashOutcome(const trash::CopyProgress &)>;

    [[nodiscard]] static TrashOutcome run(const Work &work, QWidget *parent);
};

} // namespace ltkw
