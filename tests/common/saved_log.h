#pragma once
// What saving a log that was opened and not edited must write: the bytes before its first zero
// byte, with every line break (CR LF, lone CR, lone LF, and in a UTF-8 log a paragraph
// separator, which the memo cannot hold inside a line) as CR LF.

#include <string>
#include <string_view>

namespace ltkw::test {

inline std::string expectedSavedBytes(std::string_view text, bool utf8) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            break;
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

} // namespace ltkw::test
