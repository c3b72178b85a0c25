#include "logbook/log_watch.h"

#include "platform/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

namespace ltkw {

LogWatch::LogWatch(QObject *parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), poller_(new QTimer(this)),
      pollOnly_(qgetenv("LTKW_POLL_LOGS") == "1") {
    poller_->setInterval(kPollMs);
    connect(poller_, &QTimer::timeout, this, &LogWatch::poll);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &LogWatch::directoryChanged);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &LogWatch::fileChanged);
}

LogWatch::~LogWatch() = default;

bool LogWatch::Target::restamp() {
    // The clock before the stat: a change after it, within the tick, is not trusted away.
    const std::int64_t now = wallClockNs();
    const FileStamp fresh = stampOf(bytes.toStdString());
    const bool changed = pollSeesChange(stamp, stampedNs, fresh);
    stamp = fresh;
    stampedNs = now;
    return changed;
}

void LogWatch::watchFolder(const QByteArray &folder) { watch(folder_, folder); }

void LogWatch::watchLog(const QByteArray &path) { watch(log_, path); }

void LogWatch::watch(Target &target, const QByteArray &path) {
    // Watched anew: what the watcher watched under this path may be another file or folder
    // now. A log's folder that is the watched log folder stays watched, so that the list misses
    // nothing while a log opens; a path the other target shares is watched again by
    // updateWatcher.
    const bool isLog = &target == &log_;
    const QStringList watched = watcher_->files() + watcher_->directories();
    QStringList gone;
    const auto release = [&](const QString &p) {
        if (!p.isEmpty() && watched.contains(p) && !gone.contains(p))
            gone.append(p);
    };
    release(target.path);
    if (isLog && logFolder() != folder_.path)
        release(logFolder());
    if (!gone.isEmpty())
        watcher_->removePaths(gone);
    target = Target{};
    if (!path.isEmpty()) {
        target.path = QFile::decodeName(path);
        target.bytes = path;
        // The folder by its own bytes: a name that is no text in the locale's encoding (a
        // pupil's name in Windows-1252) does not come back the same from a QString.
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray folder = !isLog       ? path
                                  : slash > 0  ? path.left(slash)
                                  : slash == 0 ? QByteArray("/")
                                               : QByteArray(".");
        // Qt's watcher takes names as text: a name that does not come back the same from one
        // is polled by its own bytes instead.
        target.nameIsText = QFile::encodeName(target.path) == path;
        target.polled =
            pollOnly_ || !target.nameIsText || inotifyMissesRemoteWritesAt(folder.toStdString());
        if (target.polled)
            target.restamp(); // the stamp that the first poll compares with
        qCDebug(ltkw::logWatch) << (target.polled ? "polled every second:" : "watched:") << path
                                << (pollOnly_            ? "(LTKW_POLL_LOGS)"
                                    : !target.nameIsText ? "(a name Qt's watcher cannot take)"
                                    : target.polled      ? "(a file system whose remote writes "
                                                           "inotify may miss)"
                                                         : "");
    }
    updateWatcher();
}

QString LogWatch::logFolder() const {
    return log_.path.isEmpty() ? QString() : QFileInfo(log_.path).absolutePath();
}

void LogWatch::updateWatcher() {
    QSet<QString> wanted;
    if (!folder_.path.isEmpty() && !pollOnly_ && folder_.nameIsText)
        wanted.insert(folder_.path);
    if (!log_.path.isEmpty() && !pollOnly_ && log_.nameIsText) {
        // Its folder tells when a log removed is written again under its name: the watch on the
        // removed file never sees the new one.
        wanted.insert(logFolder());
        if (QFile::exists(log_.path))
            wanted.insert(log_.path);
    }
    QStringList added;
    const QStringList watched = watcher_->files() + watcher_->directories();
    for (const QString &path : wanted)
        if (!watched.contains(path))
            added.append(path);
    if (!added.isEmpty())
        watcher_->addPaths(added);
    if (folder_.polled || log_.polled)
        poller_->start();
    else
        poller_->stop();
}

void LogWatch::directoryChanged(const QString &path) {
    if (path == folder_.path)
        emit folderChanged();
    if (!log_.path.isEmpty() && path == logFolder() && !watcher_->files().contains(log_.path) &&
        QFile::exists(log_.path)) {
        emit logChanged();
        updateWatcher();
    }
}

void LogWatch::fileChanged(const QString &path) {
    if (path != log_.path)
        return;
    emit logChanged();
    // A file replaced by another under its name is watched no more: the new one is.
    updateWatcher();
}

void LogWatch::poll() {
    if (folder_.polled && folder_.restamp())
        emit folderChanged();
    if (log_.polled && log_.restamp())
        emit logChanged();
}

} // namespace ltkw
