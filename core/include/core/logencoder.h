#pragma once
// Encodes the memo's text back into a log's bytes. The text comes in pieces, in order, cut
// anywhere (between the two halves of a surrogate pair too). '\n' ends a line; so do U+2028
// when `lineSeparatorsAreBreaks` and U+2029 when `paragraphSeparatorsAreBreaks` (a text
// document's paragraph breaks). Every line break is written as CR LF. A lone low surrogate
// named among `standIns` is written as the character it stands for (a text document keeps some
// characters as marks of its own, so the memo holds a stand-in for each). Windows-1252 is used
// when preferred and every character fits in it; otherwise UTF-8, where any other lone
// surrogate becomes U+FFFD.

#include "core/logencoding.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace ltkw {

class LogEncoder {
  public:
    using Text = std::function<void(const std::function<void(std::u16string_view)> &)>;
    using Sink = std::function<void(std::string_view)>;
    // Pieces handed to the sink hold from this many bytes to twice as many (the last one fewer).
    static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

    struct StandIn {
        char16_t standIn; // a lone low surrogate
        char16_t character;
    };
    struct Breaks {
        bool lineSeparators = true;
        bool paragraphSeparators = false;
    };

    LogEncoder(LogEncoding preferred, Breaks breaks, std::span<const StandIn> standIns = {});
    // Reads the text (twice when Windows-1252 is preferred: once to see whether it fits) and
    // hands the bytes to `sink`. Returns the encoding written.
    LogEncoding encode(const Text &text, const Sink &sink) const;

  private:
    [[nodiscard]] bool fitsWindows1252(std::u16string_view text) const;

    LogEncoding preferred_;
    Breaks breaks_;
    std::span<const StandIn> standIns_;
};

} // namespace ltkw
