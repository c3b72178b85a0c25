#pragma once
// The one rectangle of the core: integer edges, right and bottom exclusive.

#include <cstdint>

namespace ltkw {

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Rect &, const Rect &) = default;
};

} // namespace ltkw
