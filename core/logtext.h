#pragma once
// A log is 8-bit text. Decoding keeps what comes before the first zero byte and turns every line
// break (CR LF, a lone CR, a lone LF) into one break. A byte string that is valid UTF-8 is read
// as UTF-8; any other is read byte by byte as Windows-1252, whose five undefined bytes stand for
// the C1 controls of the same value. Either way each byte maps to characters that encode back
// to it.
//
// Large logs are decoded slice by slice into UTF-16 for the memo. A slice never ends inside a
// UTF-8 sequence or between a CR and its LF. Lines may be grouped into paragraphs: within a
// paragraph lines end in U+2028 (line separator), paragraphs end in '\n'.

#include <cstddef>
#include <string>
#include <string_view>

namespace ltkw {

enum class LogEncoding { Utf8, Windows1252 };

inline constexpr char16_t kLineSeparator = u'\u2028';

struct DecodedLog {
    std::string text; // UTF-8, lines separated by '\n'
    LogEncoding encoding = LogEncoding::Utf8;
};

struct EncodedLog {
    std::string bytes; // lines separated by CR LF
    LogEncoding encoding = LogEncoding::Utf8;
};

[[nodiscard]] std::string_view untilZeroByte(std::string_view bytes);
[[nodiscard]] bool isValidUtf8(std::string_view bytes);
[[nodiscard]] LogEncoding detectEncoding(std::string_view text);
// The longest run of bytes with no space, tab, hyphen or line break in it: where a line may not
// be broken between words.
[[nodiscard]] std::size_t longestUnbrokenRun(std::string_view text);

// Where the slice that starts at `from` ends: at most `maxBytes` further (more only when a
// single character or CR LF needs it), preferably just after a line break.
[[nodiscard]] std::size_t sliceEnd(std::string_view text, std::size_t from, std::size_t maxBytes);

struct LineGrouping {
    std::size_t linesPerParagraph = 1; // 1: every break is '\n'
    std::size_t linesInParagraph = 0;  // carried from slice to slice
};

// Decodes one slice into `out`, which must hold slice.size() units; returns the units written.
// Invalid UTF-8 met in UTF-8 mode (a log that changed while it was read) reads as Windows-1252.
[[nodiscard]] std::size_t decodeSlice(std::string_view slice, LogEncoding encoding,
                                      LineGrouping &grouping, char16_t *out);

// The whole log at once, lines separated by '\n'.
[[nodiscard]] DecodedLog decodeLog(std::string_view bytes, std::size_t sliceBytes = 1 << 20);

// Encoding memo text (UTF-16) back into a log. '\n' and U+2029 end lines, and so does U+2028 when
// `separatorsAreBreaks`; every line break is written as CR LF. A character that cannot be
// written (a lone surrogate) becomes U+FFFD in UTF-8.
[[nodiscard]] bool fitsWindows1252(std::u16string_view text, bool separatorsAreBreaks);
void appendEncoded(std::u16string_view text, LogEncoding encoding, bool separatorsAreBreaks,
                   std::string &out);

// `text` is UTF-8 with '\n' line breaks. Windows-1252 is used when preferred and every character
// fits in it; otherwise the whole text is written as UTF-8.
[[nodiscard]] EncodedLog encodeLog(std::string_view text, LogEncoding preferred);

} // namespace ltkw
