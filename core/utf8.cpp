// Validating UTF-8 and reading one character of it, for callers outside the text code.
#include "core/utf8.h"

#include "utf8read.h"

namespace ltkw {

Utf8Sequence utf8Sequence(std::string_view bytes, std::size_t at) {
    if (at >= bytes.size())
        return {0, 0, Utf8Error::Truncated, bytes.size()};
    const auto *p = bytesOf(bytes);
    Utf8Sequence c = readUtf8(p + at, p + bytes.size());
    if (c.length == 0)
        c.errorAt += at;
    return c;
}

bool isValidUtf8(std::string_view s) {
    const auto *p = bytesOf(s);
    const auto *const end = p + s.size();
    while ((p = afterAsciiBlocks(p, end)) < end) {
        const Utf8Sequence c = readUtf8(p, end);
        if (c.length == 0)
            return false;
        p += c.length;
    }
    return true;
}

} // namespace ltkw
