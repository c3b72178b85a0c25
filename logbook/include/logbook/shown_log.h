#pragma once

#include "core/logfollow.h"

#include <QByteArray>
#include <QObject>

#include <cstddef>
#include <optional>

namespace ltkw {

class LogFile;
class LogWatch;
class Memo;

// The log the memo shows, and the one owner of everything about it: its path, how it is read
// (the memo's capacity, the slices), how far it was read, the watch on it, and the user's
// message where it cannot be read. Opening a log reads it into the memo; a change on disk is
// followed while the memo holds no edits of the user's: whole lines added at the end are
// appended, any other change reads the log again (the same text again changes nothing).
class ShownLog : public QObject {
    Q_OBJECT
  public:
    ShownLog(Memo *memo, LogWatch *watch, QObject *parent = nullptr);
    ~ShownLog() override;

    // Shows the log at `path` in the memo and follows it. A log that cannot be read throws
    // LtkwError with the user's message ("Cannot open file <path>", "Text exceeds memo
    // capacity"); the memo and the shown log then stay as they were.
    void open(const QByteArray &path);
    // The log is gone (deleted): the memo is emptied and nothing is followed. The path stays
    // the last one shown, as a later delete or print with nothing shown acts on nothing.
    void close();

    // The path of the log shown last; empty before the first log.
    [[nodiscard]] const QByteArray &path() const { return path_; }
    void setCapacity(std::size_t bytes) { capacity_ = bytes; }
    void setSliceBytes(std::size_t bytes) { sliceBytes_ = bytes; }

  private:
    // Reads the log into the memo unless the memo shows its text already, and follows it from
    // there. Throws LogFileError.
    void read(LogFile &log);
    void follow();

    Memo *memo_;
    LogWatch *watch_;
    QByteArray path_;
    std::size_t capacity_;
    std::size_t sliceBytes_;
    std::optional<LogFollower> follower_;
};

} // namespace ltkw
