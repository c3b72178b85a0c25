/*
 * Checks the arithmetic behind drawn panels: where copies of a tile go, which lines frame a
 * rectangle and in which of two colours, and where a caption lies. Plain numbers go in and points,
 * rectangles or lengths come out, so nothing is drawn. Rectangles are left, top, right, bottom,
 * with right and bottom one past the last pixel: one of 60 by 22 has its far lines at x 59 and y
 * 21.
 */
#include "core/framegeometry.h"

#include <gtest/gtest.h>

namespace frame = ltkw::frame;
using frame::Point;
using frame::Polyline;
using frame::Rect;

namespace {

TEST(Tiles, CountsAndOrder) {
    // The expected counts are w / bw + 1 and h / bh + 1, so an exact multiple still gets one more:
    // 1280 / 128 + 1 = 11 columns. An area of no size gets one tile.
    struct {
        int bw, bh, w, h;
        std::size_t cols, rows;
    } const cases[] = {
        {128, 128, 1280, 1024, 11, 9}, // the screen-sized background
        {128, 128, 641, 281, 6, 3},
        {128, 128, 100, 50, 1, 1},
        {10, 20, 0, 0, 1, 1},
    };
    for (const auto &c : cases) {
        const auto tiles = frame::tileOrigins(c.bw, c.bh, c.w, c.h);
        ASSERT_EQ(tiles.size(), c.cols * c.rows) << c.w << "x" << c.h;
        // Rows outer, columns inner.
        EXPECT_EQ(tiles[1 % tiles.size()], (c.cols > 1   ? Point{c.bw, 0}
                                            : c.rows > 1 ? Point{0, c.bh}
                                                         : Point{0, 0}));
        EXPECT_EQ(tiles.back(), (Point{static_cast<int>(c.cols - 1) * c.bw,
                                       static_cast<int>(c.rows - 1) * c.bh}));
    }
    // A tile without width must give an empty list, not a division by zero.
    EXPECT_TRUE(frame::tileOrigins(0, 128, 100, 100).empty());
}

TEST(Tiles, ExactSizeIsDrawnOnce) {
    EXPECT_FALSE(frame::needsTiling(128, 128, 128, 128));
    EXPECT_FALSE(frame::needsTiling(200, 200, 128, 128));
    EXPECT_TRUE(frame::needsTiling(128, 128, 129, 128));
    EXPECT_TRUE(frame::needsTiling(128, 128, 128, 129));
}

TEST(Frame3d, OneStepDrawsTheOuterRing) {
    const auto f = frame::frame3d({0, 0, 60, 22}, 1);
    ASSERT_EQ(f.strokes.size(), 2u);
    EXPECT_EQ(f.strokes[0].line, (Polyline{{0, 21}, {0, 0}, {59, 0}}));
    EXPECT_TRUE(f.strokes[0].firstColour);
    // The second stroke ends at x -1, one past the left column.
    EXPECT_EQ(f.strokes[1].line, (Polyline{{59, 0}, {59, 21}, {-1, 21}}));
    EXPECT_FALSE(f.strokes[1].firstColour);
    EXPECT_EQ(f.inner, (Rect{1, 1, 59, 21}));
}

TEST(Frame3d, EachStepInsetsByOne) {
    const auto f = frame::frame3d({5, 5, 105, 55}, 3);
    // Each step adds two strokes, so 4 and 5 belong to the third, inset by two: 5 + 2 = 7 and 105
    // - 1 - 2 = 102.
    ASSERT_EQ(f.strokes.size(), 6u);
    EXPECT_EQ(f.strokes[4].line, (Polyline{{7, 52}, {7, 7}, {102, 7}}));
    EXPECT_EQ(f.strokes[5].line, (Polyline{{102, 7}, {102, 52}, {6, 52}}));
    EXPECT_EQ(f.inner, (Rect{8, 8, 102, 52}));
    EXPECT_EQ(frame::frame3d({0, 0, 10, 10}, 0).inner, (Rect{0, 0, 10, 10}));
}

TEST(PartialBorder, LeavesTheAttachedSideOpen) {
    const Rect q{0, 0, 60, 22};
    using frame::Attach;
    // The attached side's segment is dropped from the stroke that held it: left and top shorten
    // the first, right and bottom the second.
    struct {
        Attach side;
        Polyline first, second;
    } const cases[] = {
        {Attach::Left, {{0, 0}, {59, 0}}, {{59, 0}, {59, 21}, {-1, 21}}},
        {Attach::Right, {{0, 21}, {0, 0}, {59, 0}}, {{59, 21}, {-1, 21}}},
        {Attach::Top, {{0, 21}, {0, 0}}, {{59, 0}, {59, 21}, {-1, 21}}},
        {Attach::Bottom, {{0, 21}, {0, 0}, {59, 0}}, {{59, 0}, {59, 21}}},
    };
    for (const auto &c : cases) {
        const auto strokes = frame::partialBorder(q, c.side);
        ASSERT_EQ(strokes.size(), 2u);
        EXPECT_EQ(strokes[0].line, c.first);
        EXPECT_TRUE(strokes[0].firstColour);
        EXPECT_EQ(strokes[1].line, c.second);
        EXPECT_FALSE(strokes[1].firstColour);
    }
    EXPECT_TRUE(frame::partialBorder(q, Attach::None).empty());
}

TEST(Caption, BoxIsHalvedAsUnsigned) {
    // The top is r.top plus half of the height left over. For a height of 10 and text of 14, -4
    // wraps to 4294967292, whose half is 2147483646; adding 14 passes the largest 32-bit int,
    // hence the 64-bit fields.
    struct {
        Rect r;
        int h;
        std::int64_t top, bottom;
    } const cases[] = {
        {{0, 0, 60, 22}, 14, 4, 18},
        {{0, 0, 60, 21}, 14, 3, 17},                  // halving rounds down
        {{1, 1, 59, 21}, 14, 4, 18},                  // inside a one-pixel frame
        {{0, 0, 60, 10}, 14, 2147483646, 2147483660}, // taller text lands far below
    };
    for (const auto &c : cases) {
        const auto box = frame::captionBox(c.r, c.h);
        EXPECT_EQ(box.top, c.top);
        EXPECT_EQ(box.bottom, c.bottom);
        EXPECT_EQ(box.left, c.r.left);
        EXPECT_EQ(box.right, c.r.right);
    }
}

TEST(Caption, Length) {
    EXPECT_EQ(frame::captionLength(std::u16string(300, u'x')), 255u);
    EXPECT_EQ(frame::captionLength(u"abc"), 3u);
    // The explicit length keeps the characters after the zero in the string; without it the
    // literal would end there by itself.
    EXPECT_EQ(frame::captionLength(std::u16string(u"ab\0cd", 5)), 2u);
}

} // namespace
