#pragma once
// UTF-8 as RFC 3629 has it: a character is one byte below 0x80, or a lead byte (0xC2..0xF4)
// followed by one to three continuation bytes (0x80..0xBF), holding the shortest form of a value
// up to U+10FFFF that is not a UTF-16 surrogate. UTF-16 holds a character from U+10000 up as two
// surrogates.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ltkw {

[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// Each way no character of UTF-8 can start at a position.
enum class Utf8Error : std::uint8_t {
    None,
    UnexpectedContinuation, // a continuation byte where a character should start
    InvalidLead,            // 0xC0, 0xC1 (they could only lead overlong forms) or 0xF5..0xFF
    Truncated,              // the bytes end before the character does (or before it starts)
    MissingContinuation,    // a byte within the character that is not a continuation byte
    Overlong,               // a value that fewer bytes would hold
    Surrogate,              // U+D800..U+DFFF, which only UTF-16 uses, in pairs
    TooLarge,               // a value above U+10FFFF
};

// The character of UTF-8 that starts at `at`: its length (1 to 4 bytes) and value, or length 0
// and why no valid character starts there.
struct Utf8Sequence {
    unsigned length = 0;
    char32_t value = 0;
    Utf8Error error = Utf8Error::None;
    // Where in the bytes the reading saw the error: the byte that is not a continuation byte, the
    // end for a character cut short, else the byte where the character starts.
    std::size_t errorAt = 0;
};
[[nodiscard]] Utf8Sequence utf8Sequence(std::string_view bytes, std::size_t at);

// UTF-16 surrogates: a character from U+10000 up is a high surrogate carrying its upper ten bits
// (less the plane offset) followed by a low one carrying the lower ten.
inline constexpr char32_t kFirstSupplementary = 0x10000;
inline constexpr char32_t kFirstHighSurrogate = 0xD800;
inline constexpr char32_t kFirstLowSurrogate = 0xDC00;
inline constexpr char32_t kSurrogatesEnd = 0xE000;
inline constexpr unsigned kSurrogateBits = 10;
[[nodiscard]] constexpr bool isSurrogate(char32_t c) {
    return c >= kFirstHighSurrogate && c < kSurrogatesEnd;
}
[[nodiscard]] constexpr bool isHighSurrogate(char32_t c) {
    return c >= kFirstHighSurrogate && c < kFirstLowSurrogate;
}
[[nodiscard]] constexpr bool isLowSurrogate(char32_t c) {
    return c >= kFirstLowSurrogate && c < kSurrogatesEnd;
}
[[nodiscard]] constexpr char16_t highSurrogate(char32_t c) {
    return static_cast<char16_t>(kFirstHighSurrogate +
                                 ((c - kFirstSupplementary) >> kSurrogateBits));
}
[[nodiscard]] constexpr char16_t lowSurrogate(char32_t c) {
    return static_cast<char16_t>(kFirstLowSurrogate +
                                 ((c - kFirstSupplementary) & ((1u << kSurrogateBits) - 1)));
}
[[nodiscard]] constexpr char32_t fromSurrogates(char32_t high, char32_t low) {
    return kFirstSupplementary + ((high - kFirstHighSurrogate) << kSurrogateBits) +
           (low - kFirstLowSurrogate);
}

} // namespace ltkw
