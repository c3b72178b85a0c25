#include "core/logdecoder.h"
#include "core/logencoding.h"
#include "core/logexaminer.h"
#include "core/logslice.h"
#include "core/utf8.h"
#include "whole_log.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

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
    const auto decoded = ltkw::test::decodeLog(c.bytes);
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

// Validation, decoding and the tests' reading all take their characters from utf8Sequence: a
// character gives its length and value; each way a character can be wrong gives length 0, the
// kind of error and where in the bytes the reading saw it.
TEST(Utf8Sequence, GivesTheCharacterOrWhyNoneStartsThere) {
    using E = ltkw::Utf8Error;
    struct Case {
        const char *name;
        std::string_view bytes;
        std::size_t at;
        unsigned length;
        char32_t value;
        E error;
        std::size_t errorAt;
    };
    const Case cases[] = {
        {"ascii", "a", 0, 1, U'a', E::None, 0},
        {"two_bytes", "\xc3\xa9", 0, 2, U'\u00e9', E::None, 0},
        {"three_bytes", "\xe2\x82\xac", 0, 3, U'\u20ac', E::None, 0},
        {"four_bytes", "\xf0\x9f\x98\x80", 0, 4, U'\U0001F600', E::None, 0},
        {"last_code_point", "\xf4\x8f\xbf\xbf", 0, 4, 0x10FFFF, E::None, 0},
        {"read_at_the_position", "ab\xc3\xa9", 2, 2, U'\u00e9', E::None, 0},
        {"continuation_cannot_lead", "\x80", 0, 0, 0, E::UnexpectedContinuation, 0},
        {"last_continuation_cannot_lead", "a\xbf", 1, 0, 0, E::UnexpectedContinuation, 1},
        {"c0_leads_only_overlong_forms", "\xc0\xaf", 0, 0, 0, E::InvalidLead, 0},
        {"c1_leads_only_overlong_forms", "\xc1\xbf", 0, 0, 0, E::InvalidLead, 0},
        {"lead_above_f4", "\xf5\x80\x80\x80", 0, 0, 0, E::InvalidLead, 0},
        {"ff_never_leads", "\xff", 0, 0, 0, E::InvalidLead, 0},
        {"too_few_bytes", "\xe2\x82", 0, 0, 0, E::Truncated, 2},
        {"lead_alone_at_the_end", "ab\xf0", 2, 0, 0, E::Truncated, 3},
        {"position_at_the_end", "ab\xc3\xa9", 4, 0, 0, E::Truncated, 4},
        {"cut_by_the_view", std::string_view("\xc3\xa9", 1), 0, 0, 0, E::Truncated, 1},
        {"not_a_continuation", "\xe2\x82z", 0, 0, 0, E::MissingContinuation, 2},
        {"lead_after_lead", "\xc3\xc3\xa9", 0, 0, 0, E::MissingContinuation, 1},
        // The byte that breaks the character counts before the end that would cut it short.
        {"not_a_continuation_before_the_end", "ab\xf0\x9fz", 2, 0, 0, E::MissingContinuation, 4},
        {"overlong_three_bytes", "\xe0\x9f\xbf", 0, 0, 0, E::Overlong, 0},
        {"overlong_four_bytes", "\xf0\x8f\xbf\xbf", 0, 0, 0, E::Overlong, 0},
        {"first_surrogate", "\xed\xa0\x80", 0, 0, 0, E::Surrogate, 0},
        {"last_surrogate", "a\xed\xbf\xbf", 1, 0, 0, E::Surrogate, 1},
        {"above_the_last", "\xf4\x90\x80\x80", 0, 0, 0, E::TooLarge, 0},
    };
    for (const auto &c : cases) {
        const auto read = ltkw::utf8Sequence(c.bytes, c.at);
        EXPECT_EQ(read.length, c.length) << c.name;
        EXPECT_EQ(read.error, c.error) << c.name;
        if (c.length != 0) {
            EXPECT_EQ(std::uint32_t{read.value}, std::uint32_t{c.value}) << c.name;
        } else {
            EXPECT_EQ(read.errorAt, c.errorAt) << c.name;
        }
    }
}

TEST(Surrogates, SplitAndJoinEveryPlaneEdge) {
    for (const char32_t c :
         {char32_t{0x10000}, char32_t{0x1F600}, char32_t{0x10FC00}, char32_t{0x10FFFF}}) {
        const char16_t high = ltkw::highSurrogate(c), low = ltkw::lowSurrogate(c);
        EXPECT_TRUE(ltkw::isHighSurrogate(high)) << std::hex << std::uint32_t{c};
        EXPECT_TRUE(ltkw::isLowSurrogate(low)) << std::hex << std::uint32_t{c};
        EXPECT_EQ(std::uint32_t{ltkw::fromSurrogates(high, low)}, std::uint32_t{c});
    }
    EXPECT_EQ(ltkw::highSurrogate(0x10000), 0xD800);
    EXPECT_EQ(ltkw::lowSurrogate(0x10FFFF), 0xDFFF);
    EXPECT_FALSE(ltkw::isSurrogate(0xD7FF));
    EXPECT_FALSE(ltkw::isSurrogate(0xE000));
}

// Every byte string up to its zero byte comes back byte for byte, with CR LF line breaks.
TEST(RoundTrip, EveryByteSurvivesInItsEncoding) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            all.push_back(static_cast<char>(b));
    for (const std::string &bytes :
         {all, std::string("r\xc3\xa9sum\xc3\xa9\r\nzin"), std::string("\xe9t\xe9\r\n\x81")}) {
        const auto decoded = ltkw::test::decodeLog(bytes);
        const auto encoded = ltkw::test::encodeLog(decoded.text, decoded.encoding);
        EXPECT_EQ(encoded.bytes, bytes);
        EXPECT_EQ(encoded.encoding, decoded.encoding);
    }
}

TEST(Encode, FallsBackToUtf8WhenWindows1252CannotHoldTheText) {
    const auto encoded =
        ltkw::test::encodeLog("caf\xc3\xa9 \xe2\x98\x83\n", LogEncoding::Windows1252);
    EXPECT_EQ(encoded.encoding, LogEncoding::Utf8);
    EXPECT_EQ(encoded.bytes, "caf\xc3\xa9 \xe2\x98\x83\r\n");

    const auto narrow =
        ltkw::test::encodeLog("caf\xc3\xa9\n\xe2\x82\xac", LogEncoding::Windows1252);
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
        const auto whole = ltkw::test::decodeLog(bytes, 1 << 20);
        for (std::size_t size = 1; size <= 9; ++size) {
            const auto sliced = ltkw::test::decodeLog(bytes, size);
            EXPECT_EQ(sliced.text, whole.text) << "slices of " << size;
            EXPECT_EQ(sliced.encoding, whole.encoding);
        }
    }
}

// A slice is cut within three bytes of its size, whatever the bytes: a long run of UTF-8
// continuation bytes in a Windows-1252 log once made slices far longer than the decoder's
// buffer.
TEST(Slices, CutStaysWithinItsBounds) {
    struct Case {
        const char *name;
        std::string window;
        std::size_t size;
        std::size_t cut;
    };
    const Case cases[] = {
        {"plain", "abcdefgh", 4, 4},
        {"last_slice", "abc", 4, 3},
        {"steps_back_to_a_character",
         "ab\xe2\x82\xac"
         "cd",
         4, 2},
        {"four_byte_character",
         "a\xf0\x9f\x98\x80"
         "b",
         4, 1},
        {"continuation_run", std::string(64, '\xa0'), 8, 5},
        {"keeps_cr_lf_together", "abc\r\ndef", 4, 5},
        {"lone_cr_at_the_end", "abc\rdef", 4, 4},
        {"below_the_minimum", "abcdef", 1, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ltkw::cutSlice(c.window, c.size), c.cut) << c.name;
}

// The decoder sizes its own output: no piece is longer than its slice, and long runs of bytes
// that look like the middle of UTF-8 characters decode one character each.
TEST(Decoder, ContinuationRunsInAWindows1252Log) {
    const std::string run(3 << 20, '\xa0');
    const auto decoded = ltkw::test::decodeLog(run);
    EXPECT_EQ(decoded.encoding, LogEncoding::Windows1252);
    EXPECT_EQ(decoded.text.size(), run.size() * 2); // each U+00A0 is two bytes of UTF-8
    EXPECT_EQ(ltkw::test::encodeLog(decoded.text, decoded.encoding).bytes, run);
}

TEST(Decoder, LinesGroupIntoParagraphs) {
    ltkw::LogDecoder decoder(LogEncoding::Utf8, 2);
    std::u16string out(decoder.decode("a\r\nb\nc"));
    out += decoder.decode("\rd\ne");
    EXPECT_EQ(out, u"a\u2028b\nc\u2028d\ne");
}

// A log that stops being UTF-8 while it is read still decodes every byte.
TEST(Decoder, InvalidUtf8InUtf8ModeReadsAsWindows1252) {
    ltkw::LogDecoder decoder(LogEncoding::Utf8, 1);
    EXPECT_EQ(decoder.decode("x\xe9y\xc3"), u"x\u00e9y\u00c3");
}

TEST(Facts, OfAText) {
    const auto facts = ltkw::examineLog("een twee\tdrie-vier\r\nabcdefg\n\xe2\x80\xa8");
    EXPECT_EQ(facts.encoding, LogEncoding::Utf8);
    EXPECT_TRUE(facts.holdsLineSeparator);
    EXPECT_EQ(facts.longestUnbrokenRun, 7u);
    EXPECT_EQ(ltkw::examineLog(std::string(5000, 'w')).longestUnbrokenRun, 5000u);
    EXPECT_FALSE(ltkw::examineLog("\xe2\x80\xa8\xff").holdsLineSeparator); // not UTF-8
}

// The fingerprint is of the text with its line breaks made one, so the same lines with other
// breaks count as the same text; any other difference does not.
TEST(Facts, FingerprintIgnoresOnlyTheKindOfLineBreak) {
    const auto crlf = ltkw::examineLog("eerste\r\ntweede\r\nderde").fingerprint;
    EXPECT_EQ(ltkw::examineLog("eerste\ntweede\nderde").fingerprint, crlf);
    EXPECT_EQ(ltkw::examineLog("eerste\rtweede\rderde").fingerprint, crlf);
    for (const char *other : {"eerste\r\ntweede\r\nderde\r\n", "eerste\r\n\r\ntweede\r\nderde",
                              "eerste\r\ntweede\r\nDerde", "eerste tweede\r\nderde", ""})
        EXPECT_NE(ltkw::examineLog(other).fingerprint, crlf) << other;
    // Cut into slices, a text has the facts of the whole.
    const std::string big = std::string(3 << 20, 'a') + "\r\n" + std::string(10, '\xa0');
    ltkw::LogExaminer sliced;
    ltkw::forEachSlice(big, 1000, [&](std::string_view slice) { sliced.add(slice); });
    EXPECT_EQ(sliced.facts().fingerprint, ltkw::examineLog(big).fingerprint);
    EXPECT_EQ(sliced.facts().longestUnbrokenRun, std::size_t{3} << 20);
}

// The fingerprint hashes the normalised text a few thousand bytes at a time: texts longer than
// that, with breaks and differences on either side of where those stretches end, still count
// as the same exactly when only their kind of line break differs.
TEST(Facts, FingerprintOfLongTexts) {
    std::string lf;
    for (int line = 0; lf.size() < 20000; ++line)
        lf += "regel " + std::to_string(line) + (line % 7 == 0 ? " caf\xc3\xa9" : "") + "\n";
    std::string crLf, cr;
    for (const char c : lf) {
        crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    const auto fingerprint = ltkw::examineLog(lf).fingerprint;
    EXPECT_EQ(ltkw::examineLog(crLf).fingerprint, fingerprint);
    EXPECT_EQ(ltkw::examineLog(cr).fingerprint, fingerprint);
    for (const std::size_t at : {std::size_t{0}, std::size_t{4095}, std::size_t{4096},
                                 std::size_t{8191}, std::size_t{12000}, lf.size() - 1}) {
        std::string changed = crLf;
        changed[at] = changed[at] == 'x' ? 'y' : 'x';
        EXPECT_NE(ltkw::examineLog(changed).fingerprint, fingerprint) << at;
    }
    EXPECT_NE(ltkw::examineLog(crLf + "\r\n").fingerprint, fingerprint);
}

// The facts come sixteen bytes at a time where they can: on random texts of the bytes that
// matter they agree with a plain reading, and do not depend on where the slices fall. The
// pieces include characters of two and three bytes, the line separator among them, and bytes
// that are no UTF-8 on their own, so that a character may cross a block's end or a text turn
// out not to be UTF-8 only in its last bytes.
TEST(Facts, AgreeWithAPlainReadingWhereverTheSlicesFall) {
    const std::vector<std::string> pieces = {
        "a",        "b",    " ",    "\t",           "-",           "\r", "\n",
        "\xc3\xa9", "\xe9", "\xc3", "\xe2\x80\xa8", "\xe2\x82\xac"};
    std::uint32_t seed = 2026;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 600; ++round) {
        std::string text;
        const std::size_t length = next() % 200;
        const bool longRuns = round % 4 == 0;
        // Most texts are UTF-8: the bytes that are none on their own come in one text of three.
        const bool utf8Only = round % 3 != 0;
        while (text.size() < length) {
            const std::string &piece = pieces[next() % pieces.size()];
            if (utf8Only && (piece == "\xe9" || piece == "\xc3"))
                continue;
            text += longRuns && next() % 3 == 0 ? std::string(next() % 40, 'x') : piece;
        }
        std::size_t longest = 0, run = 0;
        std::string normalised;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const bool isBreak = c == ' ' || c == '\t' || c == '-' || c == '\r' || c == '\n';
            run = isBreak ? 0 : run + 1;
            longest = std::max(longest, run);
            if (c != '\r')
                normalised += c;
            else if (i + 1 == text.size() || text[i + 1] != '\n')
                normalised += '\n';
        }
        const bool utf8 = ltkw::isValidUtf8(text);
        const bool separator = utf8 && text.find("\xe2\x80\xa8") != std::string::npos;
        const auto whole = ltkw::examineLog(text);
        const std::string shown = testing::PrintToString(text);
        EXPECT_EQ(whole.longestUnbrokenRun, longest) << shown;
        EXPECT_EQ(whole.fingerprint, ltkw::examineLog(normalised).fingerprint) << shown;
        EXPECT_EQ(whole.encoding, utf8 ? LogEncoding::Utf8 : LogEncoding::Windows1252) << shown;
        EXPECT_EQ(whole.holdsLineSeparator, separator) << shown;
        for (const std::size_t sliceBytes : {4, 5, 17, 33}) {
            ltkw::LogExaminer sliced;
            ltkw::forEachSlice(text, sliceBytes,
                               [&](std::string_view slice) { sliced.add(slice); });
            const auto facts = sliced.facts();
            EXPECT_EQ(facts.fingerprint, whole.fingerprint) << sliceBytes << shown;
            EXPECT_EQ(facts.longestUnbrokenRun, longest) << sliceBytes << shown;
            EXPECT_EQ(facts.encoding, whole.encoding) << sliceBytes << shown;
            EXPECT_EQ(facts.holdsLineSeparator, separator) << sliceBytes << shown;
        }
    }
}

// The encoder as the memo drives it: the text in pieces cut anywhere, its paragraph breaks and
// its stand-ins. Every case gives the same bytes whole, cut in two at every unit and one unit to
// a piece: a pair of surrogates cut in two is still one character.
TEST(Encode, PiecesCutAnywhereGiveTheSameBytes) {
    using Breaks = ltkw::LogEncoder::Breaks;
    const ltkw::LogEncoder::StandIn standIns[] = {{u'\xDC00', u'\u2029'}, {u'\xDC01', u'\uFDD0'}};
    struct Case {
        const char *name;
        std::u16string text;
        Breaks breaks;
        LogEncoding preferred;
        std::string bytes;
        LogEncoding encoding;
    };
    const Breaks document{.lineSeparators = true, .paragraphSeparators = true};
    const Breaks heldSeparators{.lineSeparators = false, .paragraphSeparators = true};
    const Case cases[] = {
        {"pair",
         u"a\xD83D\xDE00"
         u"b",
         document, LogEncoding::Utf8,
         "a\xF0\x9F\x98\x80"
         "b",
         LogEncoding::Utf8},
        {"breaks", u"a\nb\u2028c\u2029d", document, LogEncoding::Utf8, "a\r\nb\r\nc\r\nd",
         LogEncoding::Utf8},
        {"separators_held", u"a\u2028b\u2029c", heldSeparators, LogEncoding::Utf8,
         "a\xE2\x80\xA8"
         "b\r\nc",
         LogEncoding::Utf8},
        {"paragraph_separator_as_text", u"a\u2029b", Breaks{}, LogEncoding::Utf8,
         "a\xE2\x80\xA9"
         "b",
         LogEncoding::Utf8},
        {"stand_ins", u"\xDC00x\xDC01", document, LogEncoding::Utf8, "\xE2\x80\xA9x\xEF\xB7\x90",
         LogEncoding::Utf8},
        {"low_half_of_a_pair_is_no_stand_in", u"\xD800\xDC00", document, LogEncoding::Utf8,
         "\xF0\x90\x80\x80", LogEncoding::Utf8},
        {"lone_surrogates", u"\xDC02 \xD83D \xD83D", document, LogEncoding::Utf8,
         "\xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD", LogEncoding::Utf8},
        {"windows_1252", u"caf\u00e9\u2029\u20ac\nx", document, LogEncoding::Windows1252,
         "caf\xE9\r\n\x80\r\nx", LogEncoding::Windows1252},
        {"stand_in_is_no_windows_1252", u"caf\u00e9\xDC00", document, LogEncoding::Windows1252,
         "caf\xC3\xA9\xE2\x80\xA9", LogEncoding::Utf8},
        {"ascii_runs_around_breaks", u"0123456789abcdef\n0123456789abcde\u00e9xyz", document,
         LogEncoding::Utf8, "0123456789abcdef\r\n0123456789abcde\xC3\xA9xyz", LogEncoding::Utf8},
    };
    for (const Case &c : cases) {
        const ltkw::LogEncoder encoder(c.preferred, c.breaks, standIns);
        const auto encode = [&](const std::vector<std::u16string_view> &pieces) {
            std::string out;
            const LogEncoding encoding = encoder.encode(
                [&](const auto &piece) {
                    for (const auto p : pieces)
                        piece(p);
                },
                [&](std::string_view bytes) { out.append(bytes); });
            EXPECT_EQ(encoding, c.encoding) << c.name;
            return out;
        };
        const std::u16string_view text = c.text;
        EXPECT_EQ(encode({text}), c.bytes) << c.name;
        for (std::size_t cut = 0; cut <= text.size(); ++cut)
            EXPECT_EQ(encode({text.substr(0, cut), text.substr(cut)}), c.bytes)
                << c.name << " cut at " << cut;
        std::vector<std::u16string_view> units;
        for (std::size_t i = 0; i < text.size(); ++i)
            units.push_back(text.substr(i, 1));
        EXPECT_EQ(encode(units), c.bytes) << c.name << " one unit to a piece";
    }
}

// Long texts of every kind of unit, in pieces of any length, keep every character: the bytes
// are those of a plain encoder written out here, whatever the text makes of the buffer (three
// bytes for each unit at worst), and reach the sink in pieces of the size the encoder states.
TEST(Encode, LongTextsKeepEveryCharacter) {
    const std::u16string alphabet[] = {u"a",      u"Z",      u"\n",          u"\u2028",
                                       u"\u2029", u"\u00e9", u"\u20ac",      u"\xDC00",
                                       u"\xDC05", u"\xD83D", u"\xD83D\xDE00"};
    const ltkw::LogEncoder::StandIn standIns[] = {{u'\xDC00', u'\u2029'}};
    // What the encoder must write, one unit at a time.
    const auto expected = [&](std::u16string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t u = text[i];
            if (u == u'\n' || u == u'\u2028' || u == u'\u2029') {
                out += "\r\n";
            } else if (ltkw::isHighSurrogate(u) && i + 1 < text.size() &&
                       ltkw::isLowSurrogate(text[i + 1])) {
                ltkw::test::appendUtf8(out, ltkw::fromSurrogates(u, text[++i]));
            } else if (u == u'\xDC00') {
                ltkw::test::appendUtf8(out, 0x2029);
            } else {
                ltkw::test::appendUtf8(out, ltkw::isSurrogate(u) ? 0xFFFD : u);
            }
        }
        return out;
    };
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    const ltkw::LogEncoder encoder(LogEncoding::Utf8,
                                   {.lineSeparators = true, .paragraphSeparators = true}, standIns);
    // Mostly ASCII, mostly three-byte characters, and a mix of everything.
    const std::pair<std::size_t, std::uint32_t> kinds[] = {{0, 3}, {5, 2}, {0, 11}};
    for (const auto &[first, count] : kinds) {
        std::u16string text;
        while (text.size() < (std::size_t{3} << 20) / 2)
            text += alphabet[first + next(count)];
        std::vector<std::u16string_view> pieces;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t length = std::min<std::size_t>(text.size() - at, 1 + next(100000));
            pieces.push_back(std::u16string_view(text).substr(at, length));
            at += length;
        }
        std::string out;
        std::vector<std::size_t> handed;
        encoder.encode(
            [&](const auto &piece) {
                for (const auto p : pieces)
                    piece(p);
            },
            [&](std::string_view bytes) {
                handed.push_back(bytes.size());
                out.append(bytes);
            });
        // Where they part, rather than megabytes of both.
        const std::string want = expected(text);
        const auto parted = std::mismatch(out.begin(), out.end(), want.begin(), want.end());
        ASSERT_TRUE(out == want) << "alphabet from " << first << ": " << out.size() << " bytes for "
                                 << want.size() << ", the first difference at byte "
                                 << parted.first - out.begin();
        ASSERT_FALSE(handed.empty());
        for (std::size_t i = 0; i + 1 < handed.size(); ++i) {
            EXPECT_GE(handed[i], ltkw::LogEncoder::kPieceBytes);
            EXPECT_LE(handed[i], 2 * ltkw::LogEncoder::kPieceBytes);
        }
    }
}

TEST(Encode, RefusesTextThatIsNotUtf8) {
    EXPECT_THROW((void)ltkw::test::encodeLog("caf\xe9", LogEncoding::Windows1252),
                 std::invalid_argument);
}

} // namespace
