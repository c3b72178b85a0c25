// Encoding the memo's text for a save: CR LF line breaks, Windows-1252 where it was preferred and
// holds every character, UTF-8 otherwise.
#include "core/logencoder.h"

#include "core/utf8.h"
#include "utf8read.h"
#include "windows1252.h"

namespace ltkw {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Out of line: the encoder's loop calls it only for characters that take more than one byte,
// and inlined there it slowed the loop for the others (EncodeWindows1252 in ltkw_core_bench).
[[gnu::noinline]] void appendUtf8(std::string &out, char32_t cp) {
    const auto put = [&out](char32_t byte) { out.push_back(static_cast<char>(byte)); };
    const auto continuation = [](char32_t bits) {
        return kContinuationTag | (bits & kContinuationValueMask);
    };
    if (cp < kTwoBytes.least) {
        put(cp);
    } else if (cp < kThreeBytes.least) {
        put(kTwoBytes.leadTag | (cp >> kContinuationBits));
        put(continuation(cp));
    } else if (cp < kFourBytes.least) {
        put(kThreeBytes.leadTag | (cp >> (2 * kContinuationBits)));
        put(continuation(cp >> kContinuationBits));
        put(continuation(cp));
    } else {
        put(kFourBytes.leadTag | (cp >> (3 * kContinuationBits)));
        put(continuation(cp >> (2 * kContinuationBits)));
        put(continuation(cp >> kContinuationBits));
        put(continuation(cp));
    }
}

} // namespace

LogEncoder::LogEncoder(LogEncoding preferred, bool separatorsAreBreaks)
    : preferred_(preferred), separatorsAreBreaks_(separatorsAreBreaks) {}

bool LogEncoder::fitsWindows1252(std::u16string_view text) const {
    for (const char16_t unit : text) {
        const bool lineBreak = unit == kLineSeparator && separatorsAreBreaks_;
        if (!lineBreak && !unicodeToWindows1252(unit))
            return false;
    }
    return true;
}

void LogEncoder::append(std::u16string_view text, LogEncoding encoding, std::string &out) const {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80) {
            if (unit == u'\n')
                out.append("\r\n");
            else
                out.push_back(static_cast<char>(unit));
            continue;
        }
        if (unit == kLineSeparator && separatorsAreBreaks_) {
            out.append("\r\n");
            continue;
        }
        if (encoding == LogEncoding::Windows1252) {
            // Callers check fitsWindows1252 first; should a character not fit all the same, it
            // is written in UTF-8 below rather than lost.
            if (const auto byte = unicodeToWindows1252(unit)) {
                out.push_back(static_cast<char>(*byte));
                continue;
            }
        }
        char32_t cp = unit;
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            cp = fromSurrogates(unit, text[i + 1]);
            ++i;
        } else if (isSurrogate(unit)) {
            cp = kReplacementCharacter;
        }
        appendUtf8(out, cp);
    }
}

LogEncoding LogEncoder::encode(const Paragraphs &paragraphs, const Sink &sink) const {
    LogEncoding encoding = preferred_;
    if (encoding == LogEncoding::Windows1252) {
        bool fits = true;
        paragraphs([&](std::u16string_view text) { fits = fits && fitsWindows1252(text); });
        if (!fits)
            encoding = LogEncoding::Utf8;
    }
    std::string piece; // grows to about kPieceBytes once and is reused from then on
    bool first = true;
    paragraphs([&](std::u16string_view text) {
        if (!first)
            piece.append("\r\n");
        first = false;
        append(text, encoding, piece);
        if (piece.size() >= kPieceBytes) {
            sink(piece);
            piece.clear();
        }
    });
    if (!piece.empty())
        sink(piece);
    return encoding;
}

} // namespace ltkw
