/*
 * Runs raw file name bytes through fileNameText and compares the UTF-16 text that comes out with
 * what is to be shown.
 */
#include "core/filename.h"

#include <gtest/gtest.h>

namespace {

// The choice falls between slashes, not once for the whole path: in the folder case C3 A9 gives
// one é as UTF-8, while the lone E9 after the last slash gives the same é as Windows-1252.
TEST(FileNameText, EachPartAsUtf8WhereValidElseAsWindows1252) {
    const struct {
        const char *what;
        std::string bytes;
        std::u16string shown;
    } cases[] = {
        {"plain", "sanne.log", u"sanne.log"},
        {"UTF-8", "caf\xc3\xa9.log", u"caf\u00e9.log"},
        {"Windows-1252", "caf\xe9.log", u"caf\u00e9.log"},
        {"Windows-1252 from its table", "\x80 \x93ok\x94.log", u"\u20ac \u201cok\u201d.log"},
        {"an undefined byte keeps its control", "a\x81.log", u"a\u0081.log"},
        {"UTF-8 beyond the first plane", "\xf0\x9f\x98\x80.log", u"\U0001F600.log"},
        {"a UTF-8 folder beside a Windows-1252 name",
         "/home/b\xc3\xa9"
         "a/Logboek/ren\xe9"
         "e.log",
         u"/home/b\u00e9a/Logboek/ren\u00e9e.log"},
        {"a name cut inside a UTF-8 character", "caf\xc3.log", u"caf\u00c3.log"},
        {"empty parts and a trailing slash", "//a/", u"//a/"},
        {"empty", "", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ltkw::fileNameText(c.bytes), c.shown) << c.what;
}

} // namespace
