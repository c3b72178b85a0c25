#include "logbook/shown_log.h"

#include "core/logfile.h"
#include "logbook/failure_text.h"
#include "logbook/log_files.h"
#include "logbook/log_watch.h"
#include "logbook/memo.h"
#include "platform/error_report.h"
#include "platform/logging.h"

#include <QTextDocument>

namespace ltkw {

ShownLog::ShownLog(Memo *memo, LogWatch *watch, QObject *parent)
    : QObject(parent), memo_(memo), watch_(watch), capacity_(kMemoCapacity),
      sliceBytes_(kSliceBytes) {
    connect(watch_, &LogWatch::logChanged, this, &ShownLog::follow);
}

ShownLog::~ShownLog() = default;

void ShownLog::open(const QByteArray &path) {
    try {
        LogFile log(path.toStdString(), capacity_, sliceBytes_);
        read(log);
    } catch (const LogFileError &e) {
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
    // Only a log that loaded becomes the shown one: delete and print act on what is shown.
    qCDebug(logLoad) << "shown:" << displayPath(path);
    path_ = path;
    watch_->watchLog(path_);
}

void ShownLog::close() {
    memo_->clearLog();
    follower_.reset();
    watch_->watchLog({});
}

void ShownLog::read(LogFile &log) {
    // The same text again keeps the memo's document with its caret and scroll position, unless
    // the user edited it: the log then replaces the edits. The fingerprint is of the text with
    // its line breaks made one, as the memo shows it.
    std::size_t bytesRead = 0;
    LogFacts shownAs;
    const std::optional<LogFacts> shown = memo_->loaded();
    if (shown && !memo_->document()->isModified()) {
        const LogFacts examined = log.examine();
        if (examined.fingerprint == shown->fingerprint && examined.encoding == shown->encoding) {
            bytesRead = examined.size; // the same text, in the file as it is now
            shownAs = *shown;
        } else {
            shownAs = memo_->load(log, examined);
            bytesRead = shownAs.size;
        }
    } else {
        // Most logs are UTF-8 without line separators of their own: read once as such.
        shownAs = memo_->load(log, LogFacts{});
        bytesRead = shownAs.size;
    }
    LogFileBytes file(log);
    follower_.emplace(file, bytesRead, log.takeExaminer(), log.endedAtZeroByte(), shownAs);
}

void ShownLog::follow() {
    // Nothing is reported: a log that vanished or cannot be read leaves the memo as it is.
    if (!follower_ || !memo_->loaded() || memo_->document()->isModified()) {
        if (follower_ && memo_->document()->isModified())
            qCDebug(logFollow) << "not followed while the memo holds edits:" << displayPath(path_);
        return;
    }
    try {
        LogFile log(path_.toStdString(), capacity_, sliceBytes_);
        LogFileBytes now(log);
        const std::size_t readBefore = follower_->bytes();
        const LogChange change = follower_->follow(now);
        if (change.kind == LogChange::Kind::ReadAgain)
            read(log);
        else if (change.kind != LogChange::Kind::Unchanged || follower_->bytes() != readBefore)
            memo_->append(change.text, follower_->facts());
    } catch (const LogFileError &e) {
        qCDebug(logFollow) << "the memo is kept as it is:" << e.what();
    }
}

} // namespace ltkw
