#pragma once
// Slices: a log is read in slices of about kSliceBytes. A slice ends where cutSlice says:
// never inside a UTF-8 character of a valid text (it steps back at most three bytes to the
// character's first byte) and never between CR and LF (it takes the LF too). So a slice holds
// between kSliceBytes - 3 and kSliceBytes + 1 bytes, whatever the input, and decoding or
// examining a text slice by slice gives what the whole text gives.

#include <cstddef>
#include <functional>
#include <string_view>

namespace ltkw {

inline constexpr std::size_t kSliceBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMinSliceBytes = 4; // room for the longest UTF-8 character
// `window` holds the bytes from the slice's start: at least sliceBytes + 1 of them, or all that
// is left of the text. Returns the slice's length (all of the window when it is the last).
[[nodiscard]] std::size_t cutSlice(std::string_view window, std::size_t sliceBytes);
// Hands a text in memory to `use` slice by slice, cut as above.
void forEachSlice(std::string_view text, std::size_t sliceBytes,
                  const std::function<void(std::string_view)> &use);

} // namespace ltkw
