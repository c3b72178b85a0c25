#pragma once
// Region stream: a little-endian u32 N, then N bytes of region data (N = 0: no region).
// Region data: a 32-byte header (header size 32, type 1 = rectangles, count n, 16 * n,
// bounding box left, top, right, bottom) and n rectangles left, top, right, bottom as signed
// 32-bit values, right and bottom exclusive. So N = 32 + 16 * n.
//
// Band rules, which every accepted region keeps and selfCheck tests:
//  1. every rectangle is non-empty (right > left, bottom > top);
//  2. rectangles sharing top and bottom form a band; bands run top to bottom and never overlap;
//  3. within a band rectangles run left to right and neither overlap nor touch;
//  4. two bands that touch (one's bottom is the next one's top) never have identical spans;
//  5. the header's bounding box is the union's bounding box.
// A region in this form has exactly one encoding, so writing what was read gives the same bytes.

#include "core/geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ltkw::region {

inline constexpr std::size_t kCountSize = 4;
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kRectSize = 16;
inline constexpr std::uint32_t kTypeRectangles = 1;
// No outline of a real window comes near this; a corrupt count must not make us allocate more.
inline constexpr std::uint32_t kMaxRects = 1u << 20;

using ltkw::Rect;

enum class Error {
    None,
    MissingCount,     // fewer than 4 bytes
    Truncated,        // fewer bytes follow than the count announces
    TooLarge,         // more rectangles than any outline could need
    ShortHeader,      // region data smaller than its header
    BadHeaderSize,    // header size field is not 32
    BadType,          // type field is not 1
    SizeMismatch,     // N is not 32 + 16 * n, or the rectangle part is not 16 * n
    EmptyRegion,      // no rectangles at all
    EmptyRectangle,   // a rectangle with no width or no height
    BandOrder,        // bands out of top-to-bottom order, or overlapping
    SpansNotSeparate, // rectangles of one band overlap, touch, or are out of left-to-right order
    BandsNotMerged,   // two touching bands with the same spans, which would be one band
    BadBoundingBox,   // the header's bounding box is not that of the rectangles
    OutOfRange,       // beyond what a window outline can hold (fitsWindowOutline)
};

[[nodiscard]] std::string_view describe(Error error);

struct ReadResult {
    std::optional<std::vector<Rect>> rects; // absent: no region (N = 0, or an error)
    Error error = Error::None;
    std::size_t consumed = 0; // bytes of the stream used, 4 + N when the data was all there
};

[[nodiscard]] ReadResult read(std::span<const std::uint8_t> stream);
// Window systems hold outlines in signed 16-bit coordinates (X SHAPE among them).
inline constexpr std::int32_t kMinCoordinate = -32768;
inline constexpr std::int32_t kMaxCoordinate = 32767;
[[nodiscard]] bool fitsWindowOutline(std::span<const Rect> rects);

// The stream of a region; no region (nullopt, or no rectangles) writes 4 zero bytes. A list of
// rectangles that is not a canonical banded region (selfCheck) is refused with
// std::invalid_argument: it would write a stream that reading refuses.
[[nodiscard]] std::vector<std::uint8_t> write(const std::optional<std::vector<Rect>> &rects);
// Whether the rectangles form a canonical banded region: non-empty rectangles, bands from top to
// bottom, separate spans from left to right within a band, touching bands with other spans.
[[nodiscard]] Error selfCheck(std::span<const Rect> rects);
[[nodiscard]] Rect boundingBox(std::span<const Rect> rects);

// The canonical banded region of the pixels for which `inside(x, y)` holds.
[[nodiscard]] std::vector<Rect> fromPixels(int width, int height,
                                           const std::function<bool(int, int)> &inside);

} // namespace ltkw::region
