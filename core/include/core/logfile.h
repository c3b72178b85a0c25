#pragma once
// A log file read for the memo: its text (the bytes before the first zero byte, at most
// `capacity` of them) in slices cut by cutSlice, read with pread into one buffer of
// sliceBytes + 1 bytes. Each read is one pass over the file that hands the slices over and
// learns the facts of exactly the bytes it handed over, so what is shown and what is known
// about it never come from two different versions of a file that changes. A pass may be run
// a slice at a time (Pass, Reading), with other work between its slices.

#include "core/logexaminer.h"
#include "core/logslice.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ltkw {

// The largest log the memo takes, in bytes of text before the first zero byte.
inline constexpr std::size_t kMemoCapacity = std::size_t{128} * 1024 * 1024;

// Why a log cannot be shown, and which: the window turns it into the user's message.
class LogFileError : public std::runtime_error {
  public:
    enum class Kind {
        CannotOpen,  // not there, no regular file, unreadable, or changing too fast to read
        TooLarge,    // more text than the capacity
        ForeignLink, // a link in a shared folder that its owner may have aimed anywhere: not
                     // followed (sharedfolder.h)
    };
    LogFileError(Kind kind, const std::string &path);
    [[nodiscard]] Kind kind() const { return kind_; }
    // The path as the file system spells it.
    [[nodiscard]] const std::string &path() const { return path_; }

  private:
    Kind kind_;
    std::string path_;
};

class LogFile {
  public:
    // Opens without waiting for a FIFO or device named like a log, which it refuses, and never
    // through another user's link in a shared folder.
    explicit LogFile(std::string path, std::size_t capacity = kMemoCapacity,
                     std::size_t sliceBytes = kSliceBytes);
    // Reads an open descriptor, which it takes over; `path` names it in messages.
    LogFile(int fd, std::string path, std::size_t capacity = kMemoCapacity,
            std::size_t sliceBytes = kSliceBytes);
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    [[nodiscard]] const std::string &path() const { return path_; }
    // The file's size when it was opened, or as far as a read has found its text since (a log
    // the game writes grows while it is read).
    [[nodiscard]] std::size_t size() const { return fileSize_; }
    // The most text it reads, in bytes.
    [[nodiscard]] std::size_t capacity() const { return capacity_; }

    // One pass over the text: hands it to `use` slice by slice (when given) and returns the
    // facts of the bytes handed over. With `assumed`, the pass stops as soon as the text shows
    // another encoding than assumed, or line separators of its own that were not assumed:
    // the facts returned then say so (and are of the part read). A text over the capacity is
    // refused as too large before any of it is handed over (one that grows past the capacity
    // while it is read, where it does: the caller drops what it was given).
    LogFacts read(const std::function<void(std::string_view)> &use = {},
                  const LogFacts *assumed = nullptr);
    // The facts alone.
    [[nodiscard]] LogFacts examine() { return read(); }

    // Reads the text as `assumed` says. A pass that finds the text to be otherwise (another
    // encoding, line separators of its own) stops there, and the text is read again as what it
    // is: three passes always settle a file that does not change, and one that keeps changing
    // is refused as "Cannot open file". Each pass begins with `startPass(assumption)`, which
    // makes ready for it and returns where its slices go. Returns the facts of the last pass,
    // which agree with its assumption.
    using MakeSliceSink = std::function<std::function<void(std::string_view)>(const LogFacts &)>;
    LogFacts readAs(LogFacts assumed, const MakeSliceSink &startPass);

    class Pass;
    class Reading;

    // Where the last read ended, to follow the text as the file grows: the examiner of all it
    // handed over, which takes further slices of the same text, and whether a zero byte ended
    // the text (nothing after it is text, however the file grows).
    [[nodiscard]] LogExaminer takeExaminer() { return std::move(examiner_); }
    [[nodiscard]] bool endedAtZeroByte() const { return endedAtZeroByte_; }
    // The file's bytes from `offset` to its size (above) and at most to the capacity; at most
    // `count` of them.
    [[nodiscard]] std::string bytesFrom(std::size_t offset, std::size_t count = SIZE_MAX);

  private:
    // Reads the bytes at `offset` into the buffer: up to `count` of them (at most
    // sliceBytes + 1) and no further than `limit`. Returns how many it read.
    std::size_t readWindow(std::size_t offset, std::size_t limit, std::size_t count);
    // Reads up to `count` bytes at `offset` into `into`, as many as the file holds there, going
    // on after a short read or a signal; a failed read is "Cannot open file". Returns how many
    // it read.
    std::size_t readAt(std::size_t offset, char *into, std::size_t count);
    [[noreturn]] void cannotOpen() const;
    // Throws TooLarge where the file is larger than the capacity and so is its text.
    void refuseWhatIsTooLarge();

    int fd_;
    std::string path_;
    std::size_t capacity_;
    std::size_t sliceBytes_;
    std::size_t fileSize_ = 0;
    std::string buffer_;
    LogExaminer examiner_;
    bool endedAtZeroByte_ = false;
};

// One pass over a log's text as LogFile::read makes it, a slice at a time.
class LogFile::Pass {
  public:
    // With `assumed`, the pass ends as soon as the text is found to be otherwise.
    explicit Pass(LogFile &log, std::optional<LogFacts> assumed = std::nullopt);

    // Hands the next slice to `use` (when given): of at most `sliceBytes` bytes, and never more
    // than the log's own slices. Returns false once the pass has ended: then the slice was the
    // last, or none was handed over. Throws LogFileError as read does.
    bool next(const std::function<void(std::string_view)> &use, std::size_t sliceBytes = SIZE_MAX);
    [[nodiscard]] bool ended() const { return ended_; }
    // The facts of the bytes handed over so far.
    [[nodiscard]] LogFacts facts() const { return final_ ? *final_ : examiner_.facts(); }
    // Whether the text read so far agrees with the assumption (always, without one).
    [[nodiscard]] bool agrees() const { return agrees_; }
    // The bytes handed over so far.
    [[nodiscard]] std::size_t offset() const { return offset_; }

  private:
    LogFile &log_;
    std::optional<LogFacts> assumed_;
    LogExaminer examiner_; // the log's own once the pass has handed all over
    std::optional<LogFacts> final_;
    std::size_t offset_ = 0;
    bool ended_ = false;
    bool agrees_ = true;
};

// LogFile::readAs a slice at a time: each pass begins with startPass, as there.
class LogFile::Reading {
  public:
    // Learns first, without handing anything over, whether a file larger than the capacity
    // holds too much text (as read does).
    Reading(LogFile &log, LogFacts assumed, MakeSliceSink startPass);

    // Reads the next slice of at most `sliceBytes` bytes into the current pass's sink, and
    // begins the next pass where this one found the text to be other than it assumed. Returns
    // false once the text is read as what it is. Throws LogFileError as readAs does.
    bool next(std::size_t sliceBytes = SIZE_MAX);
    // The text is read as what it is: the current pass has handed all of it over.
    [[nodiscard]] bool ended() const { return pass_->ended() && pass_->agrees(); }
    // The facts of the text handed over in the current pass; once ended, readAs's result.
    [[nodiscard]] LogFacts facts() const { return pass_->facts(); }
    // The bytes the current pass has handed over.
    [[nodiscard]] std::size_t offset() const { return pass_->offset(); }

  private:
    void begin(const LogFacts &assumed);

    LogFile &log_;
    MakeSliceSink startPass_;
    std::function<void(std::string_view)> sink_;
    std::optional<Pass> pass_;
    int passes_ = 0;
};

} // namespace ltkw
