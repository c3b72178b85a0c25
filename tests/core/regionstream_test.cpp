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

// Each malformed stream leaves no region and says why; none reads past its bytes.
TEST(RegionStream, MalformedStreamsGiveNoRegion) {
    const auto good = streamOf(kRing);
    struct Case {
        const char *name;
        std::vector<std::uint8_t> bytes;
        Error error;
    };
    std::vector<Case> cases;
    cases.push_back({"count cut short", {1, 0}, Error::MissingCount});
    cases.push_back({"data cut short", {good.begin(), good.end() - 1}, Error::Truncated});
    {
        auto s = good;
        putU32(s, 0, 0xFFFFFFFFu);
        cases.push_back({"huge count", s, Error::TooLarge});
    }
    {
        auto s = good;
        putU32(s, 4, 40);
        cases.push_back({"header size", s, Error::BadHeaderSize});
    }
    {
        auto s = good;
        putU32(s, 8, 2);
        cases.push_back({"type", s, Error::BadType});
    }
    {
        auto s = good;
        putU32(s, 12, 5);
        cases.push_back({"count disagrees with N", s, Error::SizeMismatch});
    }
    {
        auto s = good;
        putU32(s, 12, 0x40000000u);
        cases.push_back({"count beyond the cap", s, Error::TooLarge});
    }
    {
        auto s = good;
        putU32(s, 16, 60);
        cases.push_back({"rectangle bytes", s, Error::SizeMismatch});
    }
    {
        std::vector<std::uint8_t> s = {20, 0, 0, 0};
        s.resize(24);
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
    cases.push_back({"empty rectangle", streamOf({{0, 0, 0, 5}}), Error::EmptyRectangle});
    cases.push_back({"upside down", streamOf({{0, 5, 4, 2}}), Error::EmptyRectangle});
    cases.push_back(
        {"bands out of order", streamOf({{0, 5, 4, 8}, {0, 0, 4, 2}}), Error::BandOrder});
    cases.push_back({"bands overlap", streamOf({{0, 0, 4, 5}, {0, 3, 4, 8}}), Error::BandOrder});
    cases.push_back(
        {"rectangles touch in a band", streamOf({{0, 0, 4, 2}, {4, 0, 6, 2}}), Error::BandOverlap});
    cases.push_back({"rectangles out of order in a band", streamOf({{5, 0, 8, 2}, {0, 0, 3, 2}}),
                     Error::BandOverlap});
    cases.push_back({"touching bands with the same spans", streamOf({{0, 0, 4, 2}, {0, 2, 4, 5}}),
                     Error::BandsNotMerged});
    {
        auto s = good;
        putU32(s, 28, 11);
        cases.push_back({"bounding box", s, Error::BadBoundingBox});
    }
    for (const auto &c : cases) {
        const auto r = region::read(c.bytes);
        EXPECT_FALSE(r.rects) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name << ": " << region::describe(r.error);
        EXPECT_LE(r.consumed, c.bytes.size()) << c.name;
    }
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
