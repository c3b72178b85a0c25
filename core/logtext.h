#pragma once
// A log is 8-bit text. Decoding keeps what comes before the first zero byte and turns every line
// break (CR LF, a lone CR, a lone LF) into '\n'. A byte string that is valid UTF-8 is read as
// UTF-8; any other is read byte by byte as Windows-1252, whose five undefined bytes stand for the
// C1 controls of the same value. Either way each byte maps to characters that encode back to it.

#include <cstddef>
#include <string>
#include <string_view>

namespace ltkw {

enum class LogEncoding { Utf8, Windows1252 };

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
[[nodiscard]] DecodedLog decodeLog(std::string_view bytes);

// `text` is UTF-8 with '\n' line breaks. Windows-1252 is used when preferred and every character
// fits in it; otherwise the whole text is written as UTF-8.
[[nodiscard]] EncodedLog encodeLog(std::string_view text, LogEncoding preferred);

} // namespace ltkw
