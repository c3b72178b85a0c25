// The log decoder on any bytes, along the memo's own path: decoded slice by slice into UTF-16
// and encoded back, every log comes back as the bytes before its first zero byte, with every
// line break (CR LF, lone CR, lone LF, and a paragraph separator, which the memo cannot hold
// inside a line) as CR LF.

#include "core/logtext.h"

#include <cstdlib>
#include <string>

namespace {

std::string expectedBytes(std::string_view text, bool utf8) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else if (utf8 && text.substr(i, 3) == "\xE2\x80\xA9") {
            out += "\r\n";
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t sliceBytes = 1 + data[0] % 16; // small slices stress every boundary
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    const std::string_view text = ltkw::untilZeroByte(bytes);
    const auto encoding = ltkw::detectEncoding(text);
    // As the viewer does: a log holding line separators keeps them as characters.
    const bool holdsSeparator =
        encoding == ltkw::LogEncoding::Utf8 && text.find("\xE2\x80\xA8") != std::string_view::npos;
    ltkw::LineGrouping grouping{holdsSeparator ? 1u : 3u, 0};

    std::u16string memo;
    std::u16string buffer(sliceBytes + 8, u'\0');
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t to = ltkw::sliceEnd(text, from, sliceBytes);
        if (to <= from || to > text.size())
            std::abort();
        if (buffer.size() < to - from)
            buffer.resize(to - from);
        const std::size_t n =
            ltkw::decodeSlice(text.substr(from, to - from), encoding, grouping, buffer.data());
        memo.append(buffer.data(), n);
        from = to;
    }
    if (encoding == ltkw::LogEncoding::Windows1252 && !ltkw::fitsWindows1252(memo, !holdsSeparator))
        std::abort();
    std::string saved;
    ltkw::appendEncoded(memo, encoding, !holdsSeparator, saved);
    if (saved != expectedBytes(text, encoding == ltkw::LogEncoding::Utf8))
        std::abort();
    return 0;
}
