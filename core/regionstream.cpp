/*
 * Converts lists of rectangles to and from a length-prefixed, little-endian byte stream, and
 * builds such a list from a pixel test. Reading goes from the outside in: length, header,
 * rectangles, bounding box, each step relying on the sizes proved by the one before. Reading and
 * writing share one set of rules, in selfCheck: rectangles with equal top and bottom form a band,
 * bands run downwards, and the spans in a band run left to right with gaps between them.
 */
#include "core/regionstream.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <string>

namespace ltkw::region {
namespace {

// Byte offsets within the header, not the stream: four 32-bit fields, then the bounding box in the
// last 16 of its 32 bytes.
constexpr std::size_t kOffHeaderSize = 0;
constexpr std::size_t kOffType = 4;
constexpr std::size_t kOffCount = 8;
constexpr std::size_t kOffRectBytes = 12;
constexpr std::size_t kOffBounds = 16;

// Needs four bytes from `at`; callers check the size first. Built byte by byte, so neither
// alignment nor the machine's byte order matters: 20 00 00 00 in hex reads as 32.
std::uint32_t loadU32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::int32_t loadI32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(loadU32(b, at));
}

Rect loadRect(std::span<const std::uint8_t> b, std::size_t at) {
    return {loadI32(b, at), loadI32(b, at + 4), loadI32(b, at + 8), loadI32(b, at + 12)};
}

void storeU32(std::vector<std::uint8_t> &out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void storeRect(std::vector<std::uint8_t> &out, const Rect &r) {
    for (std::int32_t v : {r.left, r.top, r.right, r.bottom})
        storeU32(out, static_cast<std::uint32_t>(v));
}

// Compares left and right only, as the bands compared differ in height and position. Lists of
// different lengths are unequal, because std::equal is given both ends.
bool sameSpans(std::span<const Rect> a, std::span<const Rect> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Rect &x, const Rect &y) {
        return x.left == y.left && x.right == y.right;
    });
}

// The size test comes first, since the loads after it read inside the header. `count` is to be
// used only when the result is None.
Error checkHeader(std::span<const std::uint8_t> data, std::uint32_t &count) {
    if (data.size() < kHeaderSize)
        return Error::ShortHeader;
    if (loadU32(data, kOffHeaderSize) != kHeaderSize)
        return Error::BadHeaderSize;
    if (loadU32(data, kOffType) != kTypeRectangles)
        return Error::BadType;
    count = loadU32(data, kOffCount);
    if (count > kMaxRects)
        return Error::TooLarge;
    // The real length and the length recorded in the header must both agree with the count: one
    // rectangle means 48 bytes of data and a recorded 16.
    if (data.size() != kHeaderSize + kRectSize * count ||
        loadU32(data, kOffRectBytes) != kRectSize * count)
        return Error::SizeMismatch;
    // No region is written as a zero length word, so a full header announcing no rectangles is an
    // error.
    if (count == 0)
        return Error::EmptyRegion;
    return Error::None;
}

} // namespace

std::string_view describe(Error error) {
    switch (error) {
    case Error::None:
        return "no error";
    case Error::MissingCount:
        return "the stream is shorter than its 4-byte count";
    case Error::Truncated:
        return "the stream holds fewer bytes than its count announces";
    case Error::TooLarge:
        return "the rectangle count is larger than any outline needs";
    case Error::ShortHeader:
        return "the region data is shorter than its header";
    case Error::BadHeaderSize:
        return "the header size is not 32";
    case Error::BadType:
        return "the region type is not rectangles";
    case Error::SizeMismatch:
        return "the sizes do not match the rectangle count";
    case Error::EmptyRegion:
        return "the region holds no rectangles";
    case Error::EmptyRectangle:
        return "a rectangle is empty";
    case Error::BandOrder:
        return "the bands are out of order or overlap";
    case Error::SpansNotSeparate:
        return "rectangles of a band overlap, touch or are out of order";
    case Error::BandsNotMerged:
        return "two touching bands have the same spans";
    case Error::BadBoundingBox:
        return "the bounding box does not match the rectangles";
    case Error::OutOfRange:
        return "a rectangle lies beyond the 16-bit coordinates of a window outline";
    }
    return "unknown error";
}

// Right and bottom are exclusive, so they may lie one past the last coordinate.
bool fitsWindowOutline(std::span<const Rect> rects) {
    const Rect box = boundingBox(rects);
    return box.left >= kMinCoordinate && box.top >= kMinCoordinate &&
           box.right <= kMaxCoordinate + 1 && box.bottom <= kMaxCoordinate + 1;
}

Rect boundingBox(std::span<const Rect> rects) {
    if (rects.empty())
        return {};
    Rect box = rects.front();
    for (const Rect &r : rects) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

// Returns the first broken rule; an empty list passes. `bandStart` is the first rectangle of the
// current band, and `previousBand` the complete band above it, empty until a second band opens.
Error selfCheck(std::span<const Rect> rects) {
    std::size_t bandStart = 0;
    std::span<const Rect> previousBand;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect &r = rects[i];
        if (r.right <= r.left || r.bottom <= r.top)
            return Error::EmptyRectangle;
        if (i > bandStart) {
            const Rect &left = rects[i - 1];
            if (r.top == left.top && r.bottom == left.bottom) {
                // Touching is refused too: spans 0 to 10 and 10 to 20 have to be one span, 0 to
                // 20.
                if (r.left <= left.right)
                    return Error::SpansNotSeparate;
                continue;
            }
            // `r` opens a new band; the one before it is complete.
            previousBand = rects.subspan(bandStart, i - bandStart);
            bandStart = i;
        }
        // Reached only by the first rectangle of a band, as the others have continued above.
        if (!previousBand.empty()) {
            const Rect &above = previousBand.front();
            if (r.top < above.bottom)
                return Error::BandOrder;
            // Equal spans are wrong only where the bands touch; with a gap between them they
            // cannot be merged.
            if (r.top == above.bottom) {
                std::size_t end = i + 1;
                while (end < rects.size() && rects[end].top == r.top &&
                       rects[end].bottom == r.bottom)
                    ++end;
                // Spans are compared once the band is known to be well formed; a malformed
                // band is reported by its own rectangles as the loop reaches them.
                bool wellFormed = true;
                for (std::size_t k = i + 1; k < end; ++k)
                    wellFormed = wellFormed && rects[k].left > rects[k - 1].right &&
                                 rects[k].right > rects[k].left;
                if (wellFormed && sameSpans(previousBand, rects.subspan(i, end - i)))
                    return Error::BandsNotMerged;
            }
        }
    }
    return Error::None;
}

// Rectangles are handed over only after the last check. Once all announced bytes are present,
// `consumed` covers them even if their content is then rejected, so a caller can step over a bad
// region.
ReadResult read(std::span<const std::uint8_t> stream) {
    ReadResult result;
    if (stream.size() < kCountSize) {
        result.error = Error::MissingCount;
        result.consumed = stream.size();
        return result;
    }
    const std::uint32_t n = loadU32(stream, 0);
    if (n == 0) {
        result.consumed = kCountSize;
        return result;
    }
    if (n > kHeaderSize + kRectSize * std::size_t{kMaxRects}) {
        result.error = Error::TooLarge;
        result.consumed = kCountSize;
        return result;
    }
    // The subtraction cannot wrap, because the stream is known to hold the count.
    if (stream.size() - kCountSize < n) {
        result.error = Error::Truncated;
        result.consumed = stream.size();
        return result;
    }
    result.consumed = kCountSize + n;
    const auto data = stream.subspan(kCountSize, n);
    std::uint32_t count = 0;
    if ((result.error = checkHeader(data, count)) != Error::None)
        return result;
    std::vector<Rect> rects;
    rects.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        rects.push_back(loadRect(data, kHeaderSize + kRectSize * i));
    if ((result.error = selfCheck(rects)) != Error::None)
        return result;
    // The stored box must equal the computed one exactly; a box that is merely large enough is
    // refused.
    if (loadRect(data, kOffBounds) != boundingBox(rects)) {
        result.error = Error::BadBoundingBox;
        return result;
    }
    result.rects = std::move(rects);
    return result;
}

std::vector<std::uint8_t> write(const std::optional<std::vector<Rect>> &rects) {
    std::vector<std::uint8_t> out;
    // An empty list is no region: written as such, it reads back as what it is.
    if (!rects || rects->empty()) {
        storeU32(out, 0);
        return out;
    }
    // Checked before anything is stored, so a malformed list throws instead of giving a stream
    // that read would reject.
    if (const Error error = selfCheck(*rects); error != Error::None)
        throw std::invalid_argument("region::write: " + std::string(describe(error)));
    const auto count = static_cast<std::uint32_t>(rects->size());
    out.reserve(kCountSize + kHeaderSize + kRectSize * count);
    // The announced length leaves out its own four bytes: two rectangles announce 32 + 2 * 16 =
    // 64, in a stream of 68.
    storeU32(out, static_cast<std::uint32_t>(kHeaderSize + kRectSize * count));
    storeU32(out, kHeaderSize);
    storeU32(out, kTypeRectangles);
    storeU32(out, count);
    storeU32(out, static_cast<std::uint32_t>(kRectSize * count));
    storeRect(out, boundingBox(*rects));
    for (const Rect &r : *rects)
        storeRect(out, r);
    return out;
}

// Each row becomes a list of runs, and equal rows in succession grow one band: a 3 by 2 area
// wholly inside gives the single rectangle 0, 0, 3, 2. `inside` is asked twice about the first
// pixel of a run and must answer the same both times, or the run comes out empty.
std::vector<Rect> fromPixels(int width, int height, const std::function<bool(int, int)> &inside) {
    std::vector<Rect> out;
    std::vector<Rect> band; // spans of the band being grown
    std::vector<Rect> row;
    auto flush = [&] {
        out.insert(out.end(), band.begin(), band.end());
        band.clear();
    };
    for (int y = 0; y < height; ++y) {
        row.clear();
        for (int x = 0; x < width;) {
            if (!inside(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && inside(x, y))
                ++x;
            row.push_back({start, y, x, y + 1});
        }
        // Growing the band here is what keeps touching bands with equal spans out of the result. A
        // row with no runs never matches, so it ends the band and leaves a gap.
        if (!band.empty() && band.front().bottom == y && sameSpans(band, row)) {
            for (Rect &r : band)
                r.bottom = y + 1;
            continue;
        }
        flush();
        band = row;
    }
    // The last band is still held back when the rows run out.
    flush();
    assert(selfCheck(out) == Error::None);
    return out;
}

} // namespace ltkw::region
