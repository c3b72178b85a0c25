#pragma once
// Encodes the memo's text back into a log's bytes. The text comes as paragraphs (each handed
// over by `paragraphs`, in order); paragraphs are joined by line breaks, and within one '\n'
// and, when `separatorsAreBreaks`, U+2028 end lines. Every line break is written as CR LF.
// Windows-1252 is used when preferred and every character fits in it; otherwise UTF-8, where a
// lone surrogate becomes U+FFFD.

#include "core/logencoding.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ltkw {

class LogEncoder {
  public:
    using Paragraphs = std::function<void(const std::function<void(std::u16string_view)> &)>;
    using Sink = std::function<void(std::string_view)>;
    // Pieces handed to the sink hold about this many bytes (the last one fewer).
    static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

    LogEncoder(LogEncoding preferred, bool separatorsAreBreaks);
    // Reads the paragraphs (twice when Windows-1252 is preferred: once to see whether it fits)
    // and hands the bytes to `sink`. Returns the encoding written.
    LogEncoding encode(const Paragraphs &paragraphs, const Sink &sink) const;

    [[nodiscard]] bool fitsWindows1252(std::u16string_view text) const;
    void append(std::u16string_view text, LogEncoding encoding, std::string &out) const;

  private:
    LogEncoding preferred_;
    bool separatorsAreBreaks_;
};

} // namespace ltkw
