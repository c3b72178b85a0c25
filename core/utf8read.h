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

// The character at `p` (before `end`), or length 0 and why none starts there, with errorAt
// counted from `p`. Validation, decoding and reading all take characters from here. Inlined
// into loops that only ask for the length, the error's kind and place cost nothing: they are
// constants on paths that return length 0 anyway, and what nobody reads is dropped.
[[gnu::always_inline]] inline Utf8Sequence readUtf8(const unsigned char *p,
                                                    const unsigned char *end) {
    const auto wrong = [](Utf8Error error, std::size_t at) {
        return Utf8Sequence{0, 0, error, at};
    };
    const unsigned char lead = *p;
    if (lead < kAsciiEnd)
        return {1, lead};
    const std::size_t length = lead < kThreeBytes.firstLead  ? 2
                               : lead < kFourBytes.firstLead ? 3
                                                             : 4;
    const Utf8Form &form = length == 2 ? kTwoBytes : length == 3 ? kThreeBytes : kFourBytes;
    // Below the two-byte form's leads are the continuation bytes, and 0xC0 and 0xC1.
    if (lead < form.firstLead || lead > form.lastLead)
        return wrong(
            isContinuation(lead) ? Utf8Error::UnexpectedContinuation : Utf8Error::InvalidLead, 0);
    if (const auto left = static_cast<std::size_t>(end - p); left < length) {
        // Cut short by the end, unless a byte before it already does not continue the character.
        for (std::size_t k = 1; k < left; ++k)
            if (!isContinuation(p[k]))
                return wrong(Utf8Error::MissingContinuation, k);
        return wrong(Utf8Error::Truncated, left);
    }
    char32_t value = lead & form.leadValueMask;
    for (std::size_t k = 1; k < length; ++k) {
        if (!isContinuation(p[k]))
            return wrong(Utf8Error::MissingContinuation, k);
        value = (value << kContinuationBits) | (p[k] & kContinuationValueMask);
    }
    if (value < form.least)
        return wrong(Utf8Error::Overlong, 0);
    if (value > kLastCodePoint)
        return wrong(Utf8Error::TooLarge, 0);
    if (isSurrogate(value))
        return wrong(Utf8Error::Surrogate, 0);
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
