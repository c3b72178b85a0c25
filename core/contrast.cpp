/*
 * Decides whether a text colour is readable on its backgrounds by the WCAG contrast ratio, which
 * runs from 1 for equal colours to 21 for black on white.
 */
#include "core/contrast.h"

#include <algorithm>
#include <cmath>

namespace ltkw {
namespace {

// An sRGB channel as linear light.
double linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(Rgb colour) {
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

double contrastRatio(Rgb a, Rgb b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One surface colour below the threshold is enough to choose black, which is not checked itself;
// an empty surface keeps system.
Rgb readableTextColour(Rgb system, std::span<const Rgb> surface) {
    const bool readable = std::all_of(surface.begin(), surface.end(), [system](Rgb under) {
        return contrastRatio(system, under) >= kReadableContrast;
    });
    return readable ? system : kBlack;
}

} // namespace ltkw
