// Where a slice of a log ends: never inside a UTF-8 character, never between CR and LF.
#include "core/logslice.h"

#include "utf8read.h"

#include <algorithm>

namespace ltkw {

std::size_t cutSlice(std::string_view window, std::size_t sliceBytes) {
    sliceBytes = std::max(sliceBytes, kMinSliceBytes);
    if (window.size() <= sliceBytes)
        return window.size();
    std::size_t end = sliceBytes;
    for (std::size_t back = 1; back < kLongestUtf8 && isContinuation(bytesOf(window)[end]); ++back)
        --end;
    if (window[end - 1] == '\r' && window[end] == '\n')
        ++end;
    return end;
}

void forEachSlice(std::string_view text, std::size_t sliceBytes,
                  const std::function<void(std::string_view)> &use) {
    sliceBytes = std::max(sliceBytes, kMinSliceBytes);
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t n = cutSlice(text.substr(from, sliceBytes + 1), sliceBytes);
        use(text.substr(from, n));
        from += n;
    }
}

} // namespace ltkw
