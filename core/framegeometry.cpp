/*
 * Computes tile origins, border strokes and caption bounds; nothing is painted and no state is
 * kept. Both stroke builders first turn exclusive edges into the last pixel inside. Later strokes
 * overlap earlier ones, so list order matters.
 */
#include "core/framegeometry.h"

#include <algorithm>

namespace ltkw::frame {

bool needsTiling(int bw, int bh, int w, int h) { return bw < w || bh < h; }

std::vector<Point> tileOrigins(int bw, int bh, int w, int h) {
    std::vector<Point> origins;
    if (bw <= 0 || bh <= 0 || w < 0 || h < 0)
        return origins;
    // The inclusive loops below cover a partial last tile: w = 100 and bw = 40 give x = 0, 40, 80.
    const int rows = h / bh;
    const int cols = w / bw;
    origins.reserve(static_cast<std::size_t>(rows + 1) * static_cast<std::size_t>(cols + 1));
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c)
            origins.push_back({c * bw, r * bh});
    return origins;
}

Frame3d frame3d(Rect r, int width) {
    Frame3d out;
    r.bottom -= 1;
    r.right -= 1;
    for (int i = 0; i < width; ++i) {
        out.strokes.push_back({{{r.left, r.bottom}, {r.left, r.top}, {r.right, r.top}}, true});
        // The pen skips the last point, so ending at left - 1 recolours the bottom-left pixel.
        out.strokes.push_back(
            {{{r.right, r.top}, {r.right, r.bottom}, {r.left - 1, r.bottom}}, false});
        r.left += 1;
        r.top += 1;
        r.right -= 1;
        r.bottom -= 1;
    }
    // Back to exclusive edges: 0 to 10 with width 2 leaves 2 to 8.
    r.bottom += 1;
    r.right += 1;
    out.inner = r;
    return out;
}

std::vector<Stroke> partialBorder(Rect q, Attach side) {
    const int r = q.right - 1;
    const int b = q.bottom - 1;
    const int l = q.left;
    const int t = q.top;
    switch (side) {
    case Attach::Left:
        // The attached side, here the left, gets no stroke.
        return {{{{l, t}, {r, t}}, true}, {{{r, t}, {r, b}, {l - 1, b}}, false}};
    case Attach::Right:
        return {{{{l, b}, {l, t}, {r, t}}, true}, {{{r, b}, {l - 1, b}}, false}};
    case Attach::Top:
        return {{{{l, b}, {l, t}}, true}, {{{r, t}, {r, b}, {l - 1, b}}, false}};
    case Attach::Bottom:
        return {{{{l, b}, {l, t}, {r, t}}, true}, {{{r, t}, {r, b}}, false}};
    case Attach::None:
        break;
    }
    return {};
}

CaptionBox captionBox(Rect r, int textHeight) {
    // Top 0, bottom 20 and text height 30 give -10, which wraps to 4294967286 and halves to
    // 2147483643.
    const auto sum =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(r.top) + r.bottom - textHeight);
    const std::int64_t top = static_cast<std::int32_t>(sum >> 1);
    return {r.left, top, r.right, top + textHeight};
}

std::size_t captionLength(std::u16string_view caption) {
    const std::size_t zero = caption.find(u'\0');
    // Without a zero, find gives npos, the largest size_t, so another bound wins.
    return std::min({caption.size(), zero, kMaxCaptionLength});
}

} // namespace ltkw::frame
