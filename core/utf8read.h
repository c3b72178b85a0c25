#pragma once
// Reading UTF-8 one character at a time, inline for the loops that validate and decode it.
// Private to the core library; the public face is core/utf8.h.

#include "core/utf8.h"
#include "textblock.h"

#include <cstddef>

namespace ltkw {

// A byte below kAsciiEnd is a character of its own; a longer character is a lead byte and
// continuation bytes, each continuation byte tagged in its top two bits and carrying six bits of
// the value.
inline constexpr unsigned char kAsciiEnd = 0x80;
inline constexpr unsigned char kContinuationTagMask = 0xC0;
inline constexpr unsigned char kContinuationTag = 0x80;
inline constexpr unsigned kContinuationBits = 6;
inline constexpr unsigned char kContinuationValueMask = 0x3F;
inline constexpr std::size_t kLongestUtf8 = 4;
inline constexpr char32_t kLastCodePoint = 0x10FFFF;

// A character of two, three or four bytes: the range of its lead byte, the value bits the lead
// carries, and the least value that needs this many bytes (a smaller one is overlong).
struct Utf8Form {
    unsigned char firstLead;
    unsigned char lastLead;
    unsigned char leadTag; // the bits above the value in every lead byte of the form
    unsigned char leadValueMask;
    char32_t least;
};
inline constexpr Utf8Form kTwoBytes{0xC2, 0xDF, 0xC0, 0x1F, 0x80};
inline constexpr Utf8Form kThreeBytes{0xE0, 0xEF, 0xE0, 0x0F, 0x800};
inline constexpr Utf8Form kFourBytes{0xF0, 0xF4, 0xF0, 0x07, 0x10000};

inline bool isContinuation(unsigned char byte) {
    return (byte & kContinuationTagMask) == kContinuationTag;
}

// Why no character starts at `p` whose lead byte is out of its form's range or whose bytes end
// too soon: the lead itself, else the first byte that does not continue the character, else the
// end.
inline Utf8Sequence whyNoCharacterStarts(const unsigned char *p, std::size_t left,
                                         const Utf8Form &form) {
    if (p[0] < form.firstLead || p[0] > form.lastLead)
        return {0, 0,
                isContinuation(p[0]) ? Utf8Error::UnexpectedContinuation : Utf8Error::InvalidLead,
                0};
    for (std::size_t k = 1; k < left; ++k)
        if (!isContinuation(p[k]))
            return {0, 0, Utf8Error::MissingContinuation, k};
    return {0, 0, Utf8Error::Truncated, left};
}

// The character at `p` (before `end`), or length 0 and why none starts there, with errorAt
// counted from `p`. Validation, decoding and reading all take characters from here. Its tests
// are those of a reader that gives only the length; the kind of error is worked out once one
// has failed, so that where it is inlined into a loop that reads only the length (validating,
// decoding) that working out is dropped and the loop is as fast as it was without it.
[[gnu::always_inline]] inline Utf8Sequence readUtf8(const unsigned char *p,
                                                    const unsigned char *end) {
    const unsigned char lead = *p;
    if (lead < kAsciiEnd)
        return {1, lead};
    const std::size_t length = lead < kThreeBytes.firstLead  ? 2
                               : lead < kFourBytes.firstLead ? 3
                                                             : 4;
    const Utf8Form &form = length == 2 ? kTwoBytes : length == 3 ? kThreeBytes : kFourBytes;
    const auto left = static_cast<std::size_t>(end - p);
    if (lead < form.firstLead || lead > form.lastLead || left < length)
        return whyNoCharacterStarts(p, left, form);
    char32_t value = lead & form.leadValueMask;
    for (std::size_t k = 1; k < length; ++k) {
        if (!isContinuation(p[k]))
            return {0, 0, Utf8Error::MissingContinuation, k};
        value = (value << kContinuationBits) | (p[k] & kContinuationValueMask);
    }
    if (value < form.least || value > kLastCodePoint || isSurrogate(value))
        return {0, 0,
                value < form.least       ? Utf8Error::Overlong
                : value > kLastCodePoint ? Utf8Error::TooLarge
                                         : Utf8Error::Surrogate,
                0};
    return {static_cast<unsigned>(length), value};
}

// Past the ASCII at `p`, sixteen bytes at a time: where a block holds a byte of kAsciiEnd or
// above, or fewer than sixteen bytes are left.
inline const unsigned char *afterAsciiBlocks(const unsigned char *p, const unsigned char *end) {
    while (static_cast<std::size_t>(end - p) >= block::kBytes &&
           block::bits(block::load(p) >= kAsciiEnd) == 0)
        p += block::kBytes;
    return p;
}

} // namespace ltkw
