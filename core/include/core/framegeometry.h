#pragma once
// Geometry of the frame control: where its background tiles go, the polylines of its 3D frame
// and of its partial border, and the rectangle its caption is drawn into. Rectangles have
// exclusive right and bottom edges; polylines are drawn with a one-pixel-wide cosmetic pen
// whose last point is not painted.

#include "core/geometry.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ltkw::frame {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

using ltkw::Rect;

using Polyline = std::vector<Point>;

enum class Attach { None, Left, Right, Top, Bottom };
enum class BevelStyle { None, Lowered, Raised };
enum class Alignment { Left, Right, Center };

inline constexpr std::size_t kMaxCaptionLength = 255;

// Top-left corners of the tiles for a bw x bh bitmap over a w x h control, rows outer.
[[nodiscard]] std::vector<Point> tileOrigins(int bw, int bh, int w, int h);
// Whether a bw x bh bitmap must be tiled over a w x h control rather than drawn once.
[[nodiscard]] bool needsTiling(int bw, int bh, int w, int h);

struct Stroke {
    Polyline line;
    bool firstColour = true; // top colour of the 3D frame, first colour of the partial border
};

struct Frame3d {
    std::vector<Stroke> strokes; // in drawing order
    Rect inner;                  // r inset by the frame width on every side
};

[[nodiscard]] Frame3d frame3d(Rect r, int width);

// Drawn once with a pen as wide as the border; nothing for Attach::None.
[[nodiscard]] std::vector<Stroke> partialBorder(Rect r, Attach side);

// The caption box, into which the caption is drawn at its alignment across, tabs expanded: its
// top is (top + bottom - textHeight) shifted right by one bit as an unsigned
// 32-bit value, so a text taller than the control lands far below it.
struct CaptionBox {
    int left = 0;
    std::int64_t top = 0;
    int right = 0;
    std::int64_t bottom = 0;
};

[[nodiscard]] CaptionBox captionBox(Rect r, int textHeight);
// How many of the caption's characters are drawn: at most 255, and none from a zero on.
[[nodiscard]] std::size_t captionLength(std::u16string_view caption);

} // namespace ltkw::frame
