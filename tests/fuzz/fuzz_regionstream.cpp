// The region stream reader on any bytes: it never crashes, never reads past the data, never
// allocates beyond what the data holds; whatever it accepts keeps the band rules and writes back
// to exactly the bytes it read.

#include "core/regionstream.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    namespace region = ltkw::region;
    const auto result = region::read(std::span(data, size));
    if (result.consumed > size)
        std::abort();
    if (!result.rects)
        return 0;
    if (result.error != region::Error::None ||
        region::selfCheck(*result.rects) != region::Error::None)
        std::abort();
    const auto again = region::write(result.rects);
    if (again.size() != result.consumed || std::memcmp(again.data(), data, again.size()) != 0)
        std::abort();
    return 0;
}
