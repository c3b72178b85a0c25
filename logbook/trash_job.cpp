#include "logbook/trash_job.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

namespace ltkw {

TrashOutcome TrashJob::run(const Work &work, QWidget *parent) {
    std::atomic<bool> cancelled{false};
    std::atomic<std::uint64_t> copied{0};
    std::atomic<std::uint64_t> total{0};
    std::optional<TrashOutcome> outcome;
    std::exception_ptr failure;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            outcome = work([&](std::uint64_t done, std::uint64_t all) {
                copied = done;
                total = all;
                return !cancelled;
            });
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Events handled until the thread ends: not an event loop's exec, which returns at once
    // once the application was told to quit, and would leave the window frozen meanwhile.
    QEventLoop loop;
    bool finished = false;
    QObject::connect(thread.get(), &QThread::finished, &loop, [&] { finished = true; });

    constexpr int kSteps = 1000;
    QProgressDialog progress(QStringLiteral("Het logboek gaat naar de prullenbak..."),
                             QStringLiteral("Annuleren"), 0, kSteps, parent);
    progress.setObjectName(QStringLiteral("TrashProgress"));
    progress.setWindowTitle(QStringLiteral("Verwijderen van gegevens"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(kProgressAfterMs);
    progress.setValue(0); // starts the wait before it shows
    QObject::connect(&progress, &QProgressDialog::canceled, [&] {
        cancelled = true;
        progress.setLabelText(QStringLiteral("Annuleren..."));
    });
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (const std::uint64_t all = total; all > 0 && !cancelled)
            progress.setValue(static_cast<int>(copied * kSteps / all));
    });

    thread->start();
    tick.start();
    while (!finished)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
    return outcome.value_or(TrashOutcome{TrashOutcome::Kind::Cancelled, {}});
}

} // namespace ltkw
