#include "logbook/trash_job.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QProgressBar>
#include <QProgressDialog>
#include <QThread>
#include <QWidget>

namespace ltkw {
namespace {
constexpr int kSteps = 1000;
} // namespace

TrashJob::TrashJob(Work work, QWidget *parent) : Job(parent), work_(std::move(work)) {
    auto *progress = new QProgressDialog(QStringLiteral("Het logboek gaat naar de prullenbak..."),
                                         QStringLiteral("Annuleren"), 0, kSteps, parent);
    progress_ = progress;
    // Its bar is told how far the copy has come, not the dialog: a shown modal progress dialog
    // handles events inside setValue, and nothing here runs a nested event loop.
    bar_ = new QProgressBar(progress);
    bar_->setRange(0, kSteps);
    progress->setBar(bar_);
    progress->setObjectName(QStringLiteral("TrashProgress"));
    progress->setWindowTitle(QStringLiteral("Verwijderen van gegevens"));
    // Wide enough for its title as window managers draw it, in a bold face often larger than
    // the window's, beside their icon and buttons (IceWM cut it to "Verwijderen van g...").
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    progress->setMinimumWidth(title.horizontalAdvance(progress->windowTitle()) * 13 / 10 +
                              6 * title.height());
    progress->setWindowModality(Qt::ApplicationModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(kProgressAfterMs);
    connect(progress, &QProgressDialog::canceled, this, [this] {
        if (progress_ != nullptr)
            progress_->setLabelText(QStringLiteral("Annuleren..."));
        cancel();
    });
    connect(this, &Job::progressed, this, &TrashJob::showProgress);
}

TrashJob::~TrashJob() {
    // Never past its window: the work is stopped and waited for, and what it hands on after that
    // goes with this object.
    cancel();
    if (thread_ != nullptr)
        thread_->wait();
    delete progress_;
}

void TrashJob::start() {
    thread_.reset(QThread::create([this] {
        try {
            outcome_ = work_([this](std::uint64_t done, std::uint64_t total) {
                // Handed to the window's thread at each thousandth, not at each block copied.
                const int permille = total > 0 ? static_cast<int>(done * kSteps / total) : 0;
                if (shownPermille_.exchange(permille) != permille)
                    QMetaObject::invokeMethod(
                        this, [this, done, total] { emit progressed(done, total); },
                        Qt::QueuedConnection);
                return !cancelled_;
            });
        } catch (...) {
            failure_ = std::current_exception();
        }
    }));
    connect(thread_.get(), &QThread::finished, this, &TrashJob::workEnded);
    progress_->setValue(0); // starts the wait before it shows
    thread_->start();
}

void TrashJob::cancel() { cancelled_ = true; }

void TrashJob::showProgress(std::uint64_t done, std::uint64_t total) {
    if (bar_ != nullptr && total > 0 && !cancelled_)
        bar_->setValue(static_cast<int>(done * kSteps / total));
}

void TrashJob::workEnded() {
    thread_->wait();
    if (progress_ != nullptr) {
        progress_->reset(); // and its wait to show, should it not have shown yet
        progress_->hide();
        progress_->deleteLater();
    }
    end();
}

TrashOutcome TrashJob::outcome() const {
    if (failure_)
        std::rethrow_exception(failure_);
    return outcome_.value_or(TrashOutcome{TrashOutcome::Kind::Cancelled, {}});
}

} // namespace ltkw
