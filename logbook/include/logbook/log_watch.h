#pragma once

#include "core/filestamp.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <string>

class QFileSystemWatcher;
class QTimer;

namespace ltkw {

// The one watch of the log folder (for the list) and of the shown log (for the memo): it tells
// of a change by a signal, and what changed is for the list and the memo to find out.
//
// A folder on a file system whose remote writes inotify may not see (any but the known local
// ones, see inotifyMissesRemoteWrites) is polled too: inotify still tells at once of what this
// machine writes there, and every kPollMs the watch stamps the folder and the shown log
// (identity, size, times) and tells where a stamp changed, as another machine's writes show.
// A poll that finds nothing changed reads no file; its stats run in the window's thread, so a
// network server that stops answering holds the window as opening a log from it would.
// LTKW_POLL_LOGS=1 in the environment makes it poll everywhere and leave inotify out, as for a
// folder whose every change is made elsewhere.
class LogWatch : public QObject {
    Q_OBJECT
  public:
    // A change shows within a second, as the list's own re-reads (at most twice a second) let
    // it; a network file system's attribute cache holds a change back for seconds anyway, and
    // a poll costs a few stats.
    static constexpr int kPollMs = 1000;

    explicit LogWatch(QObject *parent = nullptr);
    ~LogWatch() override;

    // Watches the entries of `folder`, anew: a folder made again under its name is another.
    void watchFolder(const QByteArray &folder);
    // Watches the log at `path`, also when it is removed and written again under its name;
    // empty: no log.
    void watchLog(const QByteArray &path);
    [[nodiscard]] bool pollsFolder() const { return folder_.polled; }
    [[nodiscard]] bool pollsLog() const { return log_.polled; }

  signals:
    void folderChanged();
    void logChanged();

  private:
    // A watched path, its way of being watched and its stamp at the last poll.
    struct Target {
        QString path;
        QByteArray bytes; // the path as the file system names it, for the stamps
        bool polled = false;
        // Whether the name comes back the same from text: Qt's watcher is handed only such names.
        bool nameIsText = true;
        FileStamp stamp;
        std::int64_t stampedNs = 0;
        // Stamps it again; says whether it may have changed since the last stamp.
        bool restamp();
    };
    void watch(Target &target, const QByteArray &path);
    void directoryChanged(const QString &path);
    void fileChanged(const QString &path);
    void poll();
    // Sets what the watcher watches from the targets, and runs the poll while one is polled.
    void updateWatcher();
    [[nodiscard]] QString logFolder() const;

    QFileSystemWatcher *watcher_;
    QTimer *poller_;
    bool pollOnly_; // every target polled, none watched by inotify
    Target folder_;
    Target log_;
};

} // namespace ltkw
