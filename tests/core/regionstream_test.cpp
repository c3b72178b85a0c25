#include "core/regionstream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace region = ltkw::region;
using region::Error;
using region::Rect;

namespace {

std::vector<std::uint8_t> streamOf(const std::vector<Rect> &rects) { return region::write(rects); }

void putU32(std::vector<std::uint8_t> &s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A small outline: a ring-like shape of three bands.
const std::vector<Rect> kRing = {
    {2, 0, 8, 2},
    {0, 2, 3, 5},
    {7, 2, 10, 5},
    {2, 5, 8, 7},
};

TEST(RegionStream, NoRegionIsFourZeroBytes) {
    const auto bytes = region::write(std::nullopt);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0, 0, 0, 0}));
    const auto back = region::read(bytes);
    EXPECT_FALSE(back.rects);
    EXPECT_EQ(back.error, Error::None);
    EXPECT_EQ(back.consumed, 4u);
}

TEST(RegionStream, LayoutOfTheBytes) {
    const auto bytes = streamOf(kRing);
    ASSERT_EQ(bytes.size(), 4u + 32u + 16u * 4u);
    auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(u32(0), 32u + 64u); // N
    EXPECT_EQ(u32(4), 32u);       // header size
    EXPECT_EQ(u32(8), 1u);        // type
    EXPECT_EQ(u32(12), 4u);       // count
    EXPECT_EQ(u32(16), 64u);      // rectangle bytes
    EXPECT_EQ(u32(20), 0u);       // bounding box
    EXPECT_EQ(u32(24), 0u);
    EXPECT_EQ(u32(28), 10u);
    EXPECT_EQ(u32(32), 7u);
    EXPECT_EQ(u32(36), 2u); // first rectangle
}

TEST(RegionStream, ReadAfterWriteAndWriteAfterReadAgree) {
    const auto bytes = streamOf(kRing);
    const auto back = region::read(bytes);
    ASSERT_TRUE(back.rects) << region::describe(back.error);
    EXPECT_EQ(*back.rects, kRing);
    EXPECT_EQ(region::write(back.rects), bytes);
    EXPECT_EQ(back.consumed, bytes.size());
}

TEST(RegionStream, NegativeCoordinatesSurvive) {
    const std::vector<Rect> rects = {{-5, -3, -1, 4}, {2, -3, 6, 4}};
    const auto back = region::read(streamOf(rects));
    ASSERT_TRUE(back.rects);
    EXPECT_EQ(*back.rects, rects);
}

// Two bands with a row between them; moving the second band up one row makes the two touch.
const std::vector<Rect> kTwoBands = {{0, 0, 4, 2}, {0, 3, 4, 5}};

// Each malformed stream leaves no region and says why; none reads past its bytes. Most are a
// written stream with one 32-bit field changed: the header's fields lie at 0 (N), 4 (header
// size), 8 (type), 12 (count), 16 (rectangle bytes) and 20 (bounding box); rectangle i at
// 36 + 16 i as left, top, right, bottom.
TEST(RegionStream, MalformedStreamsGiveNoRegion) {
    struct Change {
        const char *name;
        std::size_t offset;
        std::uint32_t value;
        Error error;
        const std::vector<Rect> *base = &kRing;
    };
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        Error error;
    };
    std::vector<Case> cases;
    for (const Change &c : {
             Change{"huge count", 0, 0xFFFFFFFFu, Error::TooLarge},
             Change{"header size", 4, 40, Error::BadHeaderSize},
             Change{"type", 8, 2, Error::BadType},
             Change{"count disagrees with N", 12, 5, Error::SizeMismatch},
             Change{"count beyond the cap", 12, 0x40000000u, Error::TooLarge},
             Change{"rectangle bytes", 16, 60, Error::SizeMismatch},
             Change{"bounding box", 28, 11, Error::BadBoundingBox},
             Change{"empty rectangle", 44, 2, Error::EmptyRectangle},
             Change{"upside down", 48, 0, Error::EmptyRectangle},
             Change{"bands out of order", 88, 0, Error::BandOrder},
             Change{"bands overlap", 56, 1, Error::BandOrder},
             Change{"rectangles touch in a band", 60, 7, Error::SpansNotSeparate},
             Change{"rectangles overlap in a band", 68, 2, Error::SpansNotSeparate},
             Change{"touching bands with the same spans", 56, 2, Error::BandsNotMerged, &kTwoBands},
         }) {
        auto bytes = streamOf(*c.base);
        putU32(bytes, c.offset, c.value);
        cases.push_back({c.name, bytes, c.error});
    }
    // Streams cut short, made by hand.
    const auto good = streamOf(kRing);
    cases.push_back({"count cut short", {1, 0}, Error::MissingCount});
    cases.push_back({"data cut short", {good.begin(), good.end() - 1}, Error::Truncated});
    {
        std::vector<std::uint8_t> s(24, 0);
        putU32(s, 0, 20);
        putU32(s, 4, 32);
        cases.push_back({"header cut short", s, Error::ShortHeader});
    }
    {
        // A header that announces no rectangles (the writer never makes one: see below).
        std::vector<std::uint8_t> s(4 + 32, 0);
        putU32(s, 0, 32);
        putU32(s, 4, 32);
        putU32(s, 8, 1);
        cases.push_back({"no rectangles", s, Error::EmptyRegion});
    }
    for (const auto &c : cases) {
        const auto r = region::read(c.bytes);
        EXPECT_FALSE(r.rects) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name << ": " << region::describe(r.error);
        EXPECT_LE(r.consumed, c.bytes.size()) << c.name;
    }
}

// Writing refuses what reading would refuse, rather than write a stream that cannot be read.
TEST(RegionStream, WritingRefusesANonCanonicalList) {
    for (const std::vector<Rect> &rects :
         std::vector<std::vector<Rect>>{{{0, 0, 0, 5}},
                                        {{0, 5, 4, 8}, {0, 0, 4, 2}},
                                        {{0, 0, 4, 2}, {4, 0, 6, 2}},
                                        {{0, 0, 4, 2}, {0, 2, 4, 5}}})
        EXPECT_THROW((void)region::write(rects), std::invalid_argument);
}

TEST(RegionStream, TouchingBandsWithOtherSpansAreCanonical) {
    const std::vector<Rect> rects = {{0, 0, 4, 2}, {0, 2, 5, 5}};
    EXPECT_EQ(region::selfCheck(rects), Error::None);
    EXPECT_TRUE(region::read(streamOf(rects)).rects);
}

// Every inside pixel lies in exactly one rectangle, no outside pixel in any, and the result
// keeps the band rules.
TEST(FromPixels, ConservesThePixelsInCanonicalForm) {
    const int w = 40, h = 30;
    auto inside = [](int x, int y) {
        const int dx = x - 20, dy = y - 15;
        const bool disc = dx * dx + dy * dy * 2 < 180;
        const bool hole = dx * dx + dy * dy < 16;
        const bool bar = y >= 25 && y < 28 && (x % 7) < 4;
        return (disc && !hole) || bar;
    };
    const auto rects = region::fromPixels(w, h, inside);
    EXPECT_EQ(region::selfCheck(rects), Error::None);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            for (const Rect &r : rects)
                hits += x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            ASSERT_EQ(hits, inside(x, y) ? 1 : 0) << x << "," << y;
        }
    const auto back = region::read(region::write(rects));
    ASSERT_TRUE(back.rects);
    EXPECT_EQ(*back.rects, rects);
}

} // namespace

namespace {

// Regression: a holder given an empty list wrote a stream that reading refused.
TEST(RegionStream, AnEmptyListWritesNoRegion) {
    const auto bytes = region::write(std::vector<Rect>{});
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(4, 0));
    const auto back = region::read(bytes);
    EXPECT_FALSE(back.rects.has_value());
    EXPECT_EQ(back.error, Error::None);
}

TEST(RegionStream, WindowOutlinesHoldSixteenBitCoordinates) {
    EXPECT_TRUE(region::fitsWindowOutline(std::vector<Rect>{{-32768, -32768, 32768, 32768}}));
    EXPECT_FALSE(region::fitsWindowOutline(std::vector<Rect>{{0, 0, 32769, 10}}));
    EXPECT_FALSE(region::fitsWindowOutline(std::vector<Rect>{{0, -32769, 10, 10}}));
}

} // namespace
