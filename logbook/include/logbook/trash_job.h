#pragma once
// A deletion into the trash, run off the window's thread: a copy of a large log into the home
// trash takes seconds, and meanwhile the window keeps painting and answering.

#include "logbook/job.h"
#include "logbook/log_files.h"

#include <QPointer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QProgressBar;
class QProgressDialog;
class QThread;
class QWidget;

namespace ltkw {

// Runs `work` on a thread of its own once started. Where it takes longer than kProgressAfterMs a
// progress dialog shows, whose Annuleren cancels it: the progress that `work` is given then
// answers false. A job destroyed while its work runs cancels it and waits for it.
class TrashJob : public Job {
    Q_OBJECT
  public:
    static constexpr int kProgressAfterMs = 500;
    using Work = std::function<TrashOutcome(const trash::CopyProgress &)>;

    TrashJob(Work work, QWidget *parent);
    ~TrashJob() override;

    void start();
    void cancel() override;
    // Once ended: what the work returned; rethrows what it threw.
    [[nodiscard]] TrashOutcome outcome() const;

  private:
    void showProgress(std::uint64_t done, std::uint64_t total);
    void workEnded();

    Work work_;
    std::unique_ptr<QThread> thread_;
    QPointer<QProgressDialog> progress_;
    QPointer<QProgressBar> bar_;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> shownPermille_{-1}; // the last step handed to the window, to hand on fewer
    std::optional<TrashOutcome> outcome_;
    std::exception_ptr failure_;
};

} // namespace ltkw
