#pragma once
// Contrast between two colours as WCAG 2 measures it: (L1 + 0.05) / (L2 + 0.05), where L is the
// relative luminance of an sRGB colour and L1 the lighter one's; 1 for equal colours, 21 for black
// on white.

#include <cstdint>
#include <span>

namespace ltkw {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
// The least contrast at which text of the windows' sizes reads well (WCAG's level AA).
inline constexpr double kReadableContrast = 4.5;

[[nodiscard]] double relativeLuminance(Rgb colour);
[[nodiscard]] double contrastRatio(Rgb a, Rgb b);

// The colour for text on a surface of the program's own colours: the system's text colour where
// it contrasts at least kReadableContrast with every colour of the surface, else black (the
// surfaces are light).
[[nodiscard]] Rgb readableTextColour(Rgb system, std::span<const Rgb> surface);

} // namespace ltkw
