#pragma once
// Windows-1252, both ways: bytes below 0x80 and from 0xA0 up are the characters of the same
// value; 0x80..0x9F map through a table, whose five undefined bytes stand for the C1 controls of
// the same value, so that every byte has a character that maps back to it. Inline here, private
// to the core library: the decoder and the encoder call these for every byte or unit above ASCII.

#include <array>
#include <cstddef>
#include <optional>

namespace ltkw {

inline constexpr unsigned char kFirstHighControl = 0x80;
inline constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline char32_t windows1252ToUnicode(unsigned char byte) {
    if (byte >= kFirstHighControl && byte < kFirstHighControl + kHighControls.size())
        return kHighControls[byte - kFirstHighControl];
    return byte;
}

inline std::optional<unsigned char> unicodeToWindows1252(char32_t cp) {
    if (cp < kFirstHighControl || (cp >= kFirstHighControl + kHighControls.size() && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp)
            return static_cast<unsigned char>(kFirstHighControl + i);
    return std::nullopt;
}

} // namespace ltkw
