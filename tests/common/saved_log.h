#pragma once
// What saving a log that was opened and not edited must write: the bytes before its first zero
// byte, with every line break (CR LF, lone CR, lone LF) as CR LF, and every other character,
// U+2028, U+2029, U+FDD0 and U+FDD1 among them, as it was.

#include <string>
#include <string_view>

namespace ltkw::test {

inline std::string expectedSavedBytes(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0')
            break;
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace ltkw::test
