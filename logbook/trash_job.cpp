#include "logbook/trash_job.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

namespace ltkw {
namespace {

// Keeps the user's input from a window while it lives, and its close: until the job ends,
// before the progress dialog shows (or where the job ends before it does), a click in the list
// would open another log under the deletion, and a key would edit the log being deleted. The
// window still paints and answers the window manager; the progress dialog takes input.
class InputHeldBack : public QObject {
  public:
    explicit InputHeldBack(QWidget *window) : window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputHeldBack() override { QCoreApplication::instance()->removeEventFilter(this); }
    InputHeldBack(const InputHeldBack &) = delete;
    InputHeldBack &operator=(const InputHeldBack &) = delete;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (window_ == nullptr || widget == nullptr || widget->window() != window_)
            return false;
        event->ignore();
        return true;
    }

  private:
    QPointer<QWidget> window_;
};

} // namespace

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
    // Wide enough for its title as window managers draw it, in a bold face often larger than
    // the window's, beside their icon and buttons (IceWM cut it to "Verwijderen van g...").
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    progress.setMinimumWidth(title.horizontalAdvance(progress.windowTitle()) * 13 / 10 +
                             6 * title.height());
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

    const InputHeldBack heldBack(parent != nullptr ? parent->window() : nullptr);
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
