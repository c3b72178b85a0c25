#include "logbook/shown_log.h"

#include "core/logfile.h"
#include "logbook/failure_text.h"
#include "logbook/log_files.h"
#include "logbook/log_watch.h"
#include "logbook/memo.h"
#include "platform/error_report.h"
#include "platform/logging.h"

#include <QElapsedTimer>
#include <QTextDocument>

#include <utility>

namespace ltkw {

LoadJob::LoadJob(std::unique_ptr<LogFile> log, Memo *memo, const LogFacts &assumed,
                 std::size_t firstBytes, QObject *parent)
    : Job(parent), log_(std::move(log)), loading_(memo->startLoad(*log_, assumed, firstBytes)) {
    if (loading_->ended()) {
        facts_ = loading_->facts();
        shown_ = true;
        end();
        return;
    }
    // The rest from the event loop: between its turns the window paints, answers the window
    // manager and takes keys.
    turns_.setInterval(0);
    connect(&turns_, &QTimer::timeout, this, [this] { step(false); });
    turns_.start();
}

LoadJob::~LoadJob() = default;

void LoadJob::cancel() {
    if (hasEnded())
        return;
    turns_.stop();
    loading_.reset(); // the memo shows what it showed before
    end();
}

void LoadJob::finish() {
    if (!hasEnded())
        step(true);
}

void LoadJob::step(bool all) {
    // A turn takes slices for 25 ms, well within what a key or a window manager's ping may wait
    // (150 ms): each turn has the window repaint and measure the grown text, which costs
    // about as much as a slice. Small slices (as tests make them) go some dozens a turn.
    constexpr int kSlicesPerTurn = 64;
    constexpr std::size_t kTurnBytes = std::size_t{16} << 10;
    constexpr qint64 kTurnNanoseconds = 25'000'000;
    try {
        bool more = true;
        if (all) {
            loading_->finish();
            more = false;
        } else {
            QElapsedTimer turn;
            turn.start();
            const std::size_t from = loading_->done();
            for (int slices = 1;; ++slices) {
                more = loading_->next();
                const std::size_t done = loading_->done();
                const bool restarted = done < from; // a pass began again: a turn of its own
                if (!more || restarted || turn.nsecsElapsed() >= kTurnNanoseconds ||
                    (slices >= kSlicesPerTurn && done - from >= kTurnBytes))
                    break;
            }
        }
        if (more) {
            emit progressed(loading_->done(), loading_->total());
            return;
        }
        facts_ = loading_->facts();
        shown_ = true;
    } catch (...) { // a read that failed, or memory that ran out: the memo is as before
        failure_ = std::current_exception();
        loading_.reset();
    }
    turns_.stop();
    end();
}

namespace {

// The user's message for a log that cannot be shown.
[[noreturn]] void raiseNotShown(const QByteArray &path, const LogFileError &e) {
    qCDebug(logLoad) << "not shown:" << displayPath(path) << e.what();
    if (e.kind() == LogFileError::Kind::TooLarge)
        throw LtkwError(QStringLiteral("Text exceeds memo capacity"));
    raise({Failure::Doing::OpeningLog,
           0,
           e.kind() == LogFileError::Kind::ForeignLink ? Failure::Why::ForeignLink
                                                       : Failure::Why::System,
           path.toStdString(),
           {}});
}

} // namespace

ShownLog::ShownLog(Memo *memo, LogWatch *watch, QObject *parent)
    : QObject(parent), memo_(memo), watch_(watch), capacity_(kMemoCapacity),
      sliceBytes_(kSliceBytes) {
    connect(watch_, &LogWatch::logChanged, this, &ShownLog::follow);
}

// A load under way goes with its job, a child: it gives back nothing to a memo that is gone.
ShownLog::~ShownLog() = default;

void ShownLog::open(const QByteArray &path) {
    cancelLoad();
    try {
        read(std::make_unique<LogFile>(path.toStdString(), capacity_, sliceBytes_), true);
    } catch (const LogFileError &e) {
        raiseNotShown(path, e);
    }
    // Only a log that loads becomes the shown one: delete and print act on what is shown.
    qCDebug(logLoad) << (loading() ? "showing:" : "shown:") << displayPath(path);
    if (!loading())
        path_ = path;
    watch_->watchLog(path_);
}

void ShownLog::close() {
    cancelLoad();
    memo_->clearLog();
    follower_.reset();
    watch_->watchLog({});
}

void ShownLog::read(std::unique_ptr<LogFile> log, bool opening) {
    // The same text again keeps the memo's document with its caret and scroll position, unless
    // the user edited it: the log then replaces the edits. The fingerprint is of the text with
    // its line breaks made one, as the memo shows it.
    LogFacts assumed; // most logs are UTF-8 without line separators of their own
    const std::optional<LogFacts> shown = memo_->loaded();
    // Another file with the same text is found out for a log of a screen or so; a large one
    // read whole to be compared would keep its first screen waiting. The same file read again
    // (opened again, or changed on disk) is always compared.
    const bool sameFile = log->path() == path_.toStdString();
    if (shown && !memo_->document()->isModified() &&
        (sameFile || log->size() <= kFirstScreenBytes)) {
        const LogFacts examined = log->examine();
        if (examined.fingerprint == shown->fingerprint && examined.encoding == shown->encoding) {
            startFollowing(*log, examined.size, *shown); // the same text, in the file as it is now
            return;
        }
        assumed = examined;
    }
    auto *job = new LoadJob(std::move(log), memo_, assumed, kFirstScreenBytes, this);
    if (job->hasEnded()) { // all of it is in the memo
        startFollowing(job->log(), job->facts().size, job->facts());
        delete job;
        return;
    }
    // What was shown comes back if the load does not end with the whole log in the memo.
    const QByteArray reading = QByteArray::fromStdString(job->log().path());
    before_ = Before{path_, std::move(follower_), opening};
    follower_.reset();
    path_ = reading;
    load_ = job;
    connect(job, &Job::ended, this, &ShownLog::loadJobEnded);
}

void ShownLog::startFollowing(LogFile &log, std::size_t bytesRead, const LogFacts &shownAs) {
    LogFileBytes file(log);
    follower_.emplace(file, bytesRead, log.takeExaminer(), log.endedAtZeroByte(), shownAs);
}

std::exception_ptr ShownLog::settle() {
    LoadJob *job = std::exchange(load_, nullptr);
    if (job == nullptr)
        return {};
    job->disconnect(this);
    Before before = std::move(*before_);
    before_.reset();
    std::exception_ptr failure;
    if (job->shown()) {
        qCDebug(logLoad) << "shown:" << displayPath(path_);
        try {
            startFollowing(job->log(), job->facts().size, job->facts());
        } catch (const LogFileError &e) {
            // Shown, but its last bytes could not be read again: not followed, as a log that
            // cannot be read while it is followed.
            qCDebug(logFollow) << "not followed:" << e.what();
        }
    } else {
        // The memo shows what it showed before: so does all the rest.
        path_ = before.path;
        follower_ = std::move(before.follower);
        watch_->watchLog(follower_ ? path_ : QByteArray());
        if (job->failure() && before.opening)
            failure = job->failure();
        else if (job->failure())
            qCDebug(logFollow) << "the memo is kept as it was:" << displayPath(path_);
    }
    // The job may have ended in its own turn, which is still on the stack: it goes once that is
    // done, and is no longer one of this log's.
    job->setParent(nullptr);
    job->deleteLater();
    return failure;
}

namespace {

// The user's message for a failed load's exception.
[[noreturn]] void raiseFailure(const QByteArray &path, const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const LogFileError &e) {
        raiseNotShown(path, e);
    }
}

} // namespace

std::exception_ptr ShownLog::afterLoad() {
    const bool shown = load_->shown();
    const std::exception_ptr failure = settle();
    if (shown)
        follow(); // what the game wrote after the last slice was read
    else if (failure)
        emit openFailed();
    return failure;
}

void ShownLog::loadJobEnded() {
    if (load_ == nullptr)
        return;
    const QByteArray reading = path_;
    const std::exception_ptr failure = afterLoad();
    // Told from the event loop, not from the job's turn: the message waits for the user.
    if (failure)
        QMetaObject::invokeMethod(
            this, [reading, failure] { ltkw::guarded([&] { raiseFailure(reading, failure); }); },
            Qt::QueuedConnection);
}

void ShownLog::finishLoad() {
    // What follows the load may begin another (the game wrote the log anew meanwhile): that one
    // is finished too, so the caller acts on the whole of what the memo shows.
    while (load_ != nullptr) {
        const QByteArray reading = path_;
        load_->disconnect(this); // its end is taken here
        load_->finish();
        if (const std::exception_ptr failure = afterLoad())
            raiseFailure(reading, failure);
    }
}

void ShownLog::cancelLoad() {
    if (load_ == nullptr)
        return;
    qCDebug(logLoad) << "stopped:" << displayPath(path_);
    load_->disconnect(this);
    load_->cancel();
    (void)settle();
}

void ShownLog::follow() {
    // Nothing is reported: a log that vanished or cannot be read leaves the memo as it is. A log
    // still coming in is followed once it is all in.
    if (loading())
        return;
    if (!follower_ || !memo_->loaded() || memo_->document()->isModified()) {
        if (follower_ && memo_->document()->isModified())
            qCDebug(logFollow) << "not followed while the memo holds edits:" << displayPath(path_);
        return;
    }
    try {
        auto log = std::make_unique<LogFile>(path_.toStdString(), capacity_, sliceBytes_);
        LogFileBytes now(*log);
        const std::size_t readBefore = follower_->bytes();
        const LogChange change = follower_->follow(now);
        if (change.kind == LogChange::Kind::ReadAgain)
            read(std::move(log), false);
        else if (change.kind != LogChange::Kind::Unchanged || follower_->bytes() != readBefore)
            memo_->append(change.text, follower_->facts());
    } catch (const LogFileError &e) {
        qCDebug(logFollow) << "the memo is kept as it is:" << e.what();
    }
}

} // namespace ltkw
