/*
 * Turns the bytes of a path into UTF-16, reading each part between slashes as UTF-8 where it is
 * valid and as Windows-1252 otherwise.
 */
#include "core/filename.h"

#include "core/utf8.h"
#include "windows1252.h"

namespace ltkw {
namespace {

void appendCharacter(std::u16string &text, char32_t c) {
    if (c >= kFirstSupplementary) {
        text += highSurrogate(c);
        text += lowSurrogate(c);
    } else {
        text += static_cast<char16_t>(c);
    }
}

void appendPart(std::u16string &text, std::string_view part) {
    if (isValidUtf8(part)) {
        for (std::size_t at = 0; at < part.size();) {
            const Utf8Sequence s = utf8Sequence(part, at);
            appendCharacter(text, s.value);
            at += s.length;
        }
        return;
    }
    for (const char byte : part)
        appendCharacter(text, windows1252ToUnicode(static_cast<unsigned char>(byte)));
}

} // namespace

std::u16string fileNameText(std::string_view path) {
    // Each part on its own: a folder named in UTF-8 keeps its name beside a file named otherwise.
    std::u16string text;
    // Enough for the whole result: no byte yields more than one unit, as even a surrogate pair
    // comes from four UTF-8 bytes.
    text.reserve(path.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        // Without a further slash the length is larger than what remains, and substr cuts it to
        // the rest. Empty parts add nothing, so "a//b" keeps both slashes.
        appendPart(text, path.substr(start, slash - start));
        if (slash == std::string_view::npos)
            return text;
        text += u'/';
        start = slash + 1;
    }
}

} // namespace ltkw
