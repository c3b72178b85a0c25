#include "core/logtext.h"

#include <gtest/gtest.h>

using ltkw::LogEncoding;

namespace {

struct DecodeCase {
    const char *name;
    std::string bytes;
    std::string text;
    LogEncoding encoding;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesTextAndEncoding) {
    const auto &c = GetParam();
    const auto decoded = ltkw::decodeLog(c.bytes);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.encoding, c.encoding);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Logs, Decode,
    testing::Values(
        DecodeCase{"empty", "", "", LogEncoding::Utf8},
        DecodeCase{"crlf", "a\r\nb\r\n", "a\nb\n", LogEncoding::Utf8},
        DecodeCase{"lone_lf", "a\nb\nc", "a\nb\nc", LogEncoding::Utf8},
        DecodeCase{"lone_cr", "a\rb\r", "a\nb\n", LogEncoding::Utf8},
        DecodeCase{"mixed", "a\r\r\nb\n\rc", "a\n\nb\n\nc", LogEncoding::Utf8},
        DecodeCase{"only_breaks", "\r\n\n\r", "\n\n\n", LogEncoding::Utf8},
        DecodeCase{"zero_ends_text", "ab\0cd\xff"s, "ab", LogEncoding::Utf8},
        DecodeCase{"zero_first", "\0abc"s, "", LogEncoding::Utf8},
        DecodeCase{"utf8", "d\xc3\xa9 \xe2\x82\xac", "d\xc3\xa9 \xe2\x82\xac", LogEncoding::Utf8},
        DecodeCase{"cp1252_accents", "caf\xe9 \x80", "caf\xc3\xa9 \xe2\x82\xac",
                   LogEncoding::Windows1252},
        DecodeCase{"cp1252_undefined_bytes", "\x81\x8d\x8f\x90\x9d",
                   "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d", LogEncoding::Windows1252},
        DecodeCase{"overlong_is_not_utf8", "\xc0\xaf", "\xc3\x80\xc2\xaf",
                   LogEncoding::Windows1252},
        DecodeCase{"surrogate_is_not_utf8", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac",
                   LogEncoding::Windows1252},
        DecodeCase{"truncated_sequence", "ok\xe2\x82", "ok\xc3\xa2\xe2\x80\x9a",
                   LogEncoding::Windows1252},
        DecodeCase{"cp1252_breaks", "\xe9\r\xe9\n", "\xc3\xa9\n\xc3\xa9\n",
                   LogEncoding::Windows1252}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Utf8Validity, RejectsWhatIsNotUtf8) {
    EXPECT_TRUE(ltkw::isValidUtf8("plain ascii text, long enough for the fast path"));
    EXPECT_TRUE(ltkw::isValidUtf8("\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"));
    EXPECT_FALSE(ltkw::isValidUtf8("\xf4\x90\x80\x80")); // above U+10FFFF
    EXPECT_FALSE(ltkw::isValidUtf8("\xf8\x88\x80\x80\x80"));
    EXPECT_FALSE(ltkw::isValidUtf8("aaaaaaaaaaaaaaa\x80"));
    EXPECT_FALSE(ltkw::isValidUtf8("\xe0\x80\xaf")); // overlong three-byte form
}

// Every byte string up to its zero byte comes back byte for byte, with CR LF line breaks.
TEST(RoundTrip, EveryByteSurvivesInItsEncoding) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            all.push_back(static_cast<char>(b));
    for (const std::string &bytes :
         {all, std::string("r\xc3\xa9sum\xc3\xa9\r\nzin"), std::string("\xe9t\xe9\r\n\x81")}) {
        const auto decoded = ltkw::decodeLog(bytes);
        const auto encoded = ltkw::encodeLog(decoded.text, decoded.encoding);
        EXPECT_EQ(encoded.bytes, bytes);
        EXPECT_EQ(encoded.encoding, decoded.encoding);
    }
}

TEST(Encode, FallsBackToUtf8WhenWindows1252CannotHoldTheText) {
    const auto encoded = ltkw::encodeLog("caf\xc3\xa9 \xe2\x98\x83\n", LogEncoding::Windows1252);
    EXPECT_EQ(encoded.encoding, LogEncoding::Utf8);
    EXPECT_EQ(encoded.bytes, "caf\xc3\xa9 \xe2\x98\x83\r\n");

    const auto narrow = ltkw::encodeLog("caf\xc3\xa9\n\xe2\x82\xac", LogEncoding::Windows1252);
    EXPECT_EQ(narrow.encoding, LogEncoding::Windows1252);
    EXPECT_EQ(narrow.bytes, "caf\xe9\r\n\x80");
}

} // namespace

namespace {

// Slices of any size give the same text: no slice splits a character or a CR LF.
TEST(Slices, AnySliceSizeDecodesTheSame) {
    const std::string log =
        "caf\xc3\xa9\r\nzin \xf0\x9f\x98\x80\rnog\r\r\n\xe2\x82\xac\n\n" + std::string(50, 'x');
    const std::string cp1252 = "caf\xe9\r\n\x80\r\rok\n";
    for (const std::string &bytes : {log, cp1252}) {
        const auto whole = ltkw::decodeLog(bytes, 1 << 20);
        for (std::size_t size = 1; size <= 9; ++size) {
            const auto sliced = ltkw::decodeLog(bytes, size);
            EXPECT_EQ(sliced.text, whole.text) << "slices of " << size;
            EXPECT_EQ(sliced.encoding, whole.encoding);
        }
    }
}

TEST(Slices, LinesGroupIntoParagraphs) {
    const std::string_view text = "a\r\nb\nc\rd\ne";
    ltkw::LineGrouping grouping{2, 0};
    std::u16string out(text.size(), u'?');
    out.resize(ltkw::decodeSlice(text.substr(0, 3), ltkw::LogEncoding::Utf8, grouping, out.data()) +
               0);
    std::u16string rest(text.size(), u'?');
    rest.resize(ltkw::decodeSlice(text.substr(3), ltkw::LogEncoding::Utf8, grouping, rest.data()));
    EXPECT_EQ(out + rest, u"a\u2028b\nc\u2028d\ne");
}

// A log that stops being UTF-8 while it is read still decodes every byte.
TEST(Slices, InvalidUtf8InUtf8ModeReadsAsWindows1252) {
    ltkw::LineGrouping grouping;
    const std::string_view bad = "x\xe9y\xc3";
    std::u16string out(bad.size(), u'?');
    out.resize(ltkw::decodeSlice(bad, ltkw::LogEncoding::Utf8, grouping, out.data()));
    EXPECT_EQ(out, u"x\u00e9y\u00c3");
}

} // namespace

namespace {

TEST(Words, LongestUnbrokenRun) {
    EXPECT_EQ(ltkw::longestUnbrokenRun(""), 0u);
    EXPECT_EQ(ltkw::longestUnbrokenRun("een twee\tdrie-vier"), 4u);
    EXPECT_EQ(ltkw::longestUnbrokenRun("ab\r\nabcdefg\nabc"), 7u);
    EXPECT_EQ(ltkw::longestUnbrokenRun(std::string(5000, 'w')), 5000u);
}

} // namespace
