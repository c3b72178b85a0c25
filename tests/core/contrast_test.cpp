#include "core/contrast.h"

#include <array>

#include <gtest/gtest.h>

using ltkw::Rgb;

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kPanel{255, 205, 120}; // the panels' fixed orange

TEST(Contrast, MeasuresAsWcagDoes) {
    const struct {
        Rgb a, b;
        double ratio;
    } cases[] = {
        {ltkw::kBlack, kWhite, 21.0},
        {kWhite, ltkw::kBlack, 21.0}, // either way round
        {kPanel, kPanel, 1.0},
        {Rgb{0x77, 0x77, 0x77}, kWhite, 4.48}, // the grey just short of 4.5
        {Rgb{0x76, 0x76, 0x76}, kWhite, 4.54}, // and the one just past it
        {kWhite, kPanel, 1.47},                // a dark theme's text on the panel
        {ltkw::kBlack, kPanel, 14.26},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(ltkw::contrastRatio(c.a, c.b), c.ratio, 0.01)
            << int(c.a.red) << "," << int(c.a.green) << "," << int(c.a.blue) << " on "
            << int(c.b.red) << "," << int(c.b.green) << "," << int(c.b.blue);
}

TEST(Contrast, TheSystemsTextColourWhereItReadsElseBlack) {
    const std::array<Rgb, 1> panel{kPanel};
    // A surface of several colours, as a texture is: the text must read on each of them.
    const std::array<Rgb, 3> parchment{Rgb{250, 226, 180}, Rgb{236, 200, 140}, Rgb{214, 170, 110}};
    const struct {
        const char *theme;
        Rgb system;
        std::span<const Rgb> surface;
        Rgb shown;
    } cases[] = {
        {"light: black stays", ltkw::kBlack, panel, ltkw::kBlack},
        {"light with dark blue text: kept", Rgb{0, 0, 128}, panel, Rgb{0, 0, 128}},
        {"dark: white becomes black", kWhite, panel, ltkw::kBlack},
        {"dark grey text: too faint", Rgb{0x60, 0x60, 0x60}, panel, ltkw::kBlack},
        {"high contrast yellow on black", Rgb{255, 255, 0}, panel, ltkw::kBlack},
        {"a brown that reads on the light parchment only", Rgb{0x80, 0x50, 0x20}, parchment,
         ltkw::kBlack},
        {"a dark brown that reads on all of it", Rgb{0x40, 0x20, 0x00}, parchment,
         Rgb{0x40, 0x20, 0x00}},
        {"no surface colours: nothing to contrast with", kWhite, {}, kWhite},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ltkw::readableTextColour(c.system, c.surface), c.shown) << c.theme;
}

} // namespace
