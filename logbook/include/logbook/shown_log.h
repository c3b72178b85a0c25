#pragma once

#include "core/logexaminer.h"
#include "core/logfollow.h"
#include "logbook/job.h"
#include "logbook/memo.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>

namespace ltkw {

class LogFile;
class LogWatch;

// A log read into the memo from the event loop: its first screen is in the memo when the job is
// made, and each turn of the event loop puts a few more slices of it at the memo's end, so the
// window answers all through. Cancelled or failed, it gives the memo back what it showed before.
class LoadJob : public Job {
    Q_OBJECT
  public:
    // Throws LogFileError where not even the first screen can be read; the memo then holds what it
    // held before. A log no longer than the first screen is whole at once: the job has ended.
    LoadJob(std::unique_ptr<LogFile> log, Memo *memo, const LogFacts &assumed,
            std::size_t firstBytes, QObject *parent = nullptr);
    ~LoadJob() override;

    void cancel() override;
    // Reads the rest now; a failure ends the job as it would have from the event loop.
    void finish();
    [[nodiscard]] LogFile &log() const { return *log_; }
    // Once ended: whether the whole log is in the memo, and if not, why (none: cancelled).
    [[nodiscard]] bool shown() const { return shown_; }
    [[nodiscard]] std::exception_ptr failure() const { return failure_; }
    // The facts of the text in the memo, once shown.
    [[nodiscard]] const LogFacts &facts() const { return facts_; }

  private:
    // One turn's slices, from the event loop, or every slice that is left.
    void step(bool all);

    std::unique_ptr<LogFile> log_;
    std::unique_ptr<Memo::Loading> loading_;
    QTimer turns_;
    std::exception_ptr failure_;
    LogFacts facts_;
    bool shown_ = false;
};

// The log the memo shows, and the one owner of everything about it: its path, how it is read
// (the memo's capacity, the slices), how far it was read, the watch on it, and the user's
// message where it cannot be read. Opening a log reads it into the memo; a change on disk is
// followed while the memo holds no edits of the user's: whole lines added at the end are
// appended, any other change reads the log again (the same text again changes nothing).
//
// A large log is read into the memo from the event loop (LoadJob). Until it is all in, the
// shown log is the one being read, and what needs the whole text finishes the load first
// (finishLoad). A load cancelled or failed leaves the memo and the shown log as they were before
// it: the log shown before, with its path, its text and its follower.
class ShownLog : public QObject {
    Q_OBJECT
  public:
    // The part of a log read before the memo shows it: a screen and more, in a few milliseconds.
    static constexpr std::size_t kFirstScreenBytes = std::size_t{64} << 10;

    ShownLog(Memo *memo, LogWatch *watch, QObject *parent = nullptr);
    ~ShownLog() override;

    // Shows the log at `path` in the memo and follows it: its first screen at once, the rest from
    // the event loop. A log that cannot be read throws LtkwError with the user's message
    // ("Cannot open file <path>", "Text exceeds memo capacity"); the memo and the shown log then
    // stay as they were. A load under way is cancelled first.
    void open(const QByteArray &path);
    // The log is gone (deleted): the memo is emptied and nothing is followed. The path stays
    // the last one shown, as a later delete or print with nothing shown acts on nothing.
    void close();

    // Whether a log is still coming into the memo.
    [[nodiscard]] bool loading() const { return load_ != nullptr; }
    // Puts the rest of the log in the memo now. An opened log that fails to read throws LtkwError
    // with the user's message, as open does; the memo and the shown log are then as before it.
    void finishLoad();
    // Stops a load at once: the memo and the shown log are as before it.
    void cancelLoad();

    // The path of the log shown last; empty before the first log.
    [[nodiscard]] const QByteArray &path() const { return path_; }
    void setCapacity(std::size_t bytes) { capacity_ = bytes; }
    void setSliceBytes(std::size_t bytes) { sliceBytes_ = bytes; }

  signals:
    // A log being opened failed to read after it had begun to show: the memo and the shown log
    // are back as they were, and the user has been told why.
    void openFailed();

  private:
    struct Before {
        QByteArray path;
        std::optional<LogFollower> follower;
        bool opening = false; // a log opened, not one read again as it changed
    };

    // Reads the log into the memo unless the memo shows its text already, and follows it from
    // there. Throws LogFileError.
    void read(std::unique_ptr<LogFile> log, bool opening);
    void follow();
    // Takes what an ended load leaves: the follower of a log all in, else what was shown before.
    // Returns the failure of an opened log.
    std::exception_ptr settle();
    // Settles an ended load, then follows a log all in, or says an opened one failed. Returns
    // the failure, for the caller to tell.
    std::exception_ptr afterLoad();
    void loadJobEnded();
    void startFollowing(LogFile &log, std::size_t bytesRead, const LogFacts &shownAs);

    Memo *memo_;
    LogWatch *watch_;
    QByteArray path_;
    std::size_t capacity_;
    std::size_t sliceBytes_;
    std::optional<LogFollower> follower_;
    LoadJob *load_ = nullptr; // a child while it runs
    std::optional<Before> before_;
};

} // namespace ltkw
