#pragma once
// What the viewer learns of a log's text before it shows it (LogFacts), gathered slice by slice
// (LogExaminer): its size, its encoding, whether it holds a line separator of its own, a
// fingerprint that ignores how its lines break, and its longest run without a place to break.

#include "core/logencoding.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace ltkw {

struct LogFacts {
    std::size_t size = 0; // bytes of text
    LogEncoding encoding = LogEncoding::Utf8;
    bool holdsLineSeparator = false; // a literal U+2028 in a UTF-8 log
    // Of the text with every line break made one: two logs that differ only in their line
    // breaks have the same fingerprint.
    std::uint64_t fingerprint = 0;
    // The longest run of bytes with no space, tab, hyphen or line break: where a line may not
    // be broken between words.
    std::size_t longestUnbrokenRun = 0;
};

// Gathers the facts slice by slice. The slices must be cut where LogFile cuts them: never
// inside a UTF-8 character of a valid text, never between CR and LF.
class LogExaminer {
  public:
    LogExaminer();
    ~LogExaminer();
    LogExaminer(LogExaminer &&) noexcept;
    LogExaminer &operator=(LogExaminer &&) noexcept;
    void add(std::string_view slice);
    [[nodiscard]] LogFacts facts() const;
    // Whether the text so far can still be what `assumed` says of its encoding and its line
    // separators (a text found not to be UTF-8 stays so; one found to hold a separator too).
    [[nodiscard]] bool agreesWith(const LogFacts &assumed) const;

  private:
    struct Fingerprint; // the hash's state, which only logexaminer.cpp knows
    struct Runs {
        std::size_t open = 0; // the unbroken run still open
        std::size_t longest = 0;
    };
    // Works on a copy held in registers while a slice is examined.
    static void addBreaks(Runs &runs, unsigned breaks, unsigned width);

    std::size_t size_ = 0;
    bool validUtf8_ = true;
    bool holdsLineSeparator_ = false;
    std::unique_ptr<Fingerprint> fingerprint_;
    Runs runs_;
};

// The facts of a whole text in one go.
[[nodiscard]] LogFacts examineLog(std::string_view text);

} // namespace ltkw
