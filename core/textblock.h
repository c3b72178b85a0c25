#pragma once
// Sixteen bytes at a time, in the compiler's portable vectors (SSE2 on x86-64, NEON on ARM), for
// the text code's fast paths. LTKW_PORTABLE_VECTORS leaves SSE2 out, so that a build on x86-64
// tests what other machines run. Private to the core library.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ltkw {

// Words loaded from memory hold their first byte lowest.
static_assert(std::endian::native == std::endian::little);

inline const unsigned char *bytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char *>(s.data());
}

namespace block {
inline constexpr std::size_t kBytes = 16;
using Bytes = unsigned char __attribute__((vector_size(kBytes)));
using Units = char16_t __attribute__((vector_size(2 * kBytes)));
inline Bytes load(const unsigned char *p) {
    Bytes v;
    std::memcpy(&v, p, kBytes);
    return v;
}
// One bit for each byte where the comparison `m` holds, the first byte's the lowest.
template <typename Mask> inline unsigned bits(Mask m) {
#if defined(__SSE2__) && !defined(LTKW_PORTABLE_VECTORS)
    __m128i v;
    std::memcpy(&v, &m, kBytes);
    return static_cast<unsigned>(_mm_movemask_epi8(v));
#else
    std::uint64_t half[2];
    std::memcpy(half, &m, kBytes);
    // The top bit of each byte, gathered into the top byte by one multiplication.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    constexpr std::uint64_t kGather = 0x0002040810204081ull;
    const auto gather = [](std::uint64_t w) {
        return static_cast<unsigned>(((w & kHighBits) * kGather) >> 56);
    };
    return gather(half[0]) | (gather(half[1]) << 8);
#endif
}
// Widens plain ASCII bytes into UTF-16 units.
inline void widen(Bytes v, char16_t *out) {
    const Units units = __builtin_convertvector(v, Units);
    std::memcpy(out, &units, sizeof units);
}
} // namespace block

} // namespace ltkw
