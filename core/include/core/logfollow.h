#pragma once
// Following a log as its file changes on disk, as tail -f does. A follower knows how far the
// text was read (its bytes, its last bytes, its first block, whether it ended) and compares the
// file as it is now with that: only whole lines added at the end are taken, in the encoding and
// with the line breaks the text was read with; any other change means reading it again.

#include "core/logencoding.h"
#include "core/logexaminer.h"

#include <cstddef>
#include <string>

namespace ltkw {

class LogFile;

// The file as it is now: its size, and its bytes read at any offset (no further than its size
// and the capacity).
class FileContents {
  public:
    virtual ~FileContents() = default;
    [[nodiscard]] virtual std::size_t size() const = 0;
    // The most text that is read, in bytes.
    [[nodiscard]] virtual std::size_t capacity() const = 0;
    // At most `count` bytes from `offset`, fewer where the file (or the capacity) ends first.
    [[nodiscard]] virtual std::string bytesFrom(std::size_t offset, std::size_t count) = 0;
};

// A log file opened now, as a follower reads it.
class LogFileBytes final : public FileContents {
  public:
    explicit LogFileBytes(LogFile &file) : file_(file) {}
    [[nodiscard]] std::size_t size() const override;
    [[nodiscard]] std::size_t capacity() const override;
    [[nodiscard]] std::string bytesFrom(std::size_t offset, std::size_t count) override;

  private:
    LogFile &file_;
};

// What changed since the text was read.
struct LogChange {
    enum class Kind {
        Unchanged, // nothing to show: nothing was added, or not yet a whole line
        Appended,  // `added` goes at the text's end
        ReadAgain, // the file changed otherwise: only reading it again can show it
        Stopped,   // the text ends here (a zero byte, or the capacity): `added` is its last part
    };
    Kind kind = Kind::Unchanged;
    std::string added;   // the bytes of the log to show, whole lines unless the text stopped
    std::u16string text; // they decoded as the text was read, each line break as '\n'
};

class LogFollower {
  public:
    // The first block of the text, compared at each change: a file written over in place from
    // its start may still hold the old bytes before the old end (game logs repeat their lines).
    static constexpr std::size_t kFirstBlock = 4096;
    // The last bytes before the old end, compared at each change: where they changed, the file
    // was written anew rather than added to.
    static constexpr std::size_t kLastCompared = 64;

    // The text read so far: `bytes` of it, examined by `examiner`, shown as `shownAs` says
    // (its encoding and line separators), ended by a zero byte or not. Its first and last
    // bytes are read from `file`, the file the text was read from.
    LogFollower(FileContents &file, std::size_t bytes, LogExaminer examiner, bool endedAtZeroByte,
                const LogFacts &shownAs);

    // Compares the file as it is now with what was read, and takes what it answers Appended or
    // Stopped as read; also, where it answers Unchanged, the LF that completed a CR read before
    // (the CR already showed the line break), so bytes() may move without anything to show.
    [[nodiscard]] LogChange follow(FileContents &now);

    [[nodiscard]] std::size_t bytes() const { return bytes_; }
    [[nodiscard]] bool ended() const { return ended_; }
    // The facts of all the text read, what was followed included.
    [[nodiscard]] LogFacts facts() const { return examiner_.facts(); }

  private:
    [[nodiscard]] static std::string firstBytes(FileContents &file, std::size_t end);
    [[nodiscard]] static std::string lastBytes(FileContents &file, std::size_t end);
    // The part of `added` that can be shown now.
    [[nodiscard]] static std::size_t wholeLines(const std::string &added);

    LogExaminer examiner_;
    LogEncoding encoding_;
    bool holdsLineSeparator_;
    std::size_t bytes_;
    bool ended_; // a zero byte ended the text, or it grew past the capacity
    std::string lastBytes_;
    std::string firstBytes_; // all of the text while it is shorter than a block
};

} // namespace ltkw
