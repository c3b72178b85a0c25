#pragma once
// A log is 8-bit text. Its text is what comes before the first zero byte. Every line break
// (CR LF, a lone CR, a lone LF) is one break. A text that is valid UTF-8 is read as UTF-8; any
// other is read byte by byte as Windows-1252, whose five undefined bytes stand for the C1
// controls of the same value. Either way each byte maps to characters that encode back to it.
//
// The memo takes a log as UTF-16 pieces; lines may be grouped into paragraphs: within a paragraph
// lines end in U+2028 (line separator), paragraphs end in '\n'. U+2029, U+FDD0 and U+FDD1 are
// characters of the text like any other, but a text document keeps them as its own paragraph and
// frame marks.

namespace ltkw {

enum class LogEncoding { Utf8, Windows1252 };

inline constexpr char16_t kLineSeparator = u'\u2028';
inline constexpr char16_t kParagraphSeparator = u'\u2029';

// The characters that a text document takes for its own paragraph and frame marks.
[[nodiscard]] constexpr bool isDocumentMark(char32_t c) {
    return c == kParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
}

} // namespace ltkw
