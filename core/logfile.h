#pragma once
// A log file read for the memo: its text (the bytes before the first zero byte, at most
// `capacity` of them) in slices cut by cutSlice, read with pread into one buffer of
// sliceBytes + 1 bytes. Opening reads the text once to learn its facts; readText reads it
// again for the memo. A file that shrinks, grows a zero byte or changes in any other way
// between the two is refused as "Cannot open file", never half shown.

#include "core/logtext.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ltkw {

// The largest log the memo takes, in bytes of text before the first zero byte.
inline constexpr std::size_t kMemoCapacity = std::size_t{128} * 1024 * 1024;

// Carries the viewer's own message: "Cannot open file <path>" (the path as the file system
// spells it) or "Text exceeds memo capacity".
class LogFileError : public std::runtime_error {
  public:
    enum class Kind { CannotOpen, TooLarge };
    LogFileError(Kind kind, const std::string &path);
    [[nodiscard]] Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

class LogFile {
  public:
    // Opens without waiting for a FIFO or device named like a log, which it refuses.
    explicit LogFile(std::string path, std::size_t capacity = kMemoCapacity,
                     std::size_t sliceBytes = kSliceBytes);
    // Reads an open descriptor, which it takes over; `path` names it in messages.
    LogFile(int fd, std::string path, std::size_t capacity = kMemoCapacity,
            std::size_t sliceBytes = kSliceBytes);
    ~LogFile();
    LogFile(const LogFile &) = delete;
    LogFile &operator=(const LogFile &) = delete;

    [[nodiscard]] const LogFacts &facts() const { return facts_; }
    [[nodiscard]] const std::string &path() const { return path_; }

    // Hands the text to `use` slice by slice, read afresh from the file.
    void readText(const std::function<void(std::string_view)> &use);

  private:
    void examine(std::size_t capacity);
    // Reads the bytes at `offset` into the buffer: up to sliceBytes + 1 of them and no further
    // than `limit`. Returns how many it read.
    std::size_t readWindow(std::size_t offset, std::size_t limit);
    [[noreturn]] void cannotOpen() const;

    int fd_;
    std::string path_;
    std::size_t sliceBytes_;
    std::string buffer_;
    LogFacts facts_;
    std::uint64_t bytesHash_ = 0; // of the text as examined, to tell a change when reading
};

} // namespace ltkw
