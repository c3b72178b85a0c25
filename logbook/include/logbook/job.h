#pragma once
// Long work of the window: a deletion copied into the trash, a print of many pages. A job runs
// on a worker thread or in slices on the event loop, never in a nested event loop; it tells how
// far it has come and that it has ended by signals, on the window's thread, where the command
// that started it finishes. While one runs the window is busy: its commands are off but Stop,
// and closing it or pressing Stop cancels the job and waits for its end.

#include <QObject>

#include <cstdint>

namespace ltkw {

class Job : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Asks the work to stop where it can; `ended` follows as always, with the work's outcome
    // (cancelled, or done where it was past stopping).
    virtual void cancel() = 0;
    [[nodiscard]] bool hasEnded() const { return ended_; }

  signals:
    void progressed(std::uint64_t done, std::uint64_t total);
    // Once, on the window's thread, when the work has ended however it ended.
    void ended();

  protected:
    // Called by a job on the window's thread as its work ends.
    void end() {
        ended_ = true;
        emit ended();
    }

  private:
    bool ended_ = false;
};

} // namespace ltkw
