#pragma once
// Turns slices of a log into the memo's UTF-16 pieces (see logencoding.h for what the bytes mean
// and how lines group into paragraphs).
//
// Bounds: a decoded piece never holds more UTF-16 units than its slice has bytes (one byte
// gives at most one unit; four bytes of UTF-8 give two), and the decoder sizes its own buffer
// from that, so no input can make it write past its end.

#include "core/logencoding.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ltkw {

// The slices must be cut as LogFile cuts them (cutSlice).
class LogDecoder {
  public:
    // linesPerParagraph 1: every break is '\n'.
    LogDecoder(LogEncoding encoding, std::size_t linesPerParagraph);

    // The slice's text; valid until the next call. Invalid UTF-8 met in UTF-8 mode (a log that
    // changed while it was read) reads as Windows-1252.
    [[nodiscard]] std::u16string_view decode(std::string_view slice);
    // Whether the last piece holds a character that isDocumentMark: only then need the memo
    // look through it.
    [[nodiscard]] bool pieceHoldsDocumentMarks() const { return pieceHoldsDocumentMarks_; }

  private:
    LogEncoding encoding_;
    std::size_t linesPerParagraph_;
    std::size_t linesInParagraph_ = 0;
    bool pieceHoldsDocumentMarks_ = false;
    std::u16string buffer_;
};

} // namespace ltkw
