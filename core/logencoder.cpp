// Encoding the memo's text for a save: CR LF line breaks, Windows-1252 where it was preferred and
// holds every character, UTF-8 otherwise. The bytes go through a pointer into one buffer that a
// chunk of text cannot overflow whatever it holds, so the loop neither checks room nor grows a
// string: a push_back for every unit took half of a save.
#include "core/logencoder.h"

#include "core/utf8.h"
#include "textblock.h"
#include "utf8read.h"
#include "windows1252.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace ltkw {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
// The text is encoded a chunk at a time. A unit takes at most three bytes: a line break two, a
// character below U+10000 up to three, one from U+10000 up four for its two units; a chunk that
// completes a pair begun in the piece before takes up to four bytes more for its first unit.
constexpr std::size_t kMostBytesPerUnit = 3;
constexpr std::size_t kChunkUnits = LogEncoder::kPieceBytes / 4;
constexpr std::size_t kBufferBytes =
    LogEncoder::kPieceBytes + kMostBytesPerUnit * kChunkUnits + kLongestUtf8;

// Out of line: the encoder's loop calls it only for characters that take more than one byte,
// and inlined there it slowed the loop for the others (EncodeWindows1252 in ltkw_core_bench).
[[gnu::noinline]] char *putUtf8(char *out, char32_t cp) {
    const auto put = [&out](char32_t byte) { *out++ = static_cast<char>(byte); };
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
    return out;
}

char *putLineBreak(char *out) {
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// Of sixteen units, how many lead that are plain ASCII other than '\n', written out meanwhile
// as bytes; the bytes after those are written too, for the caller to overwrite.
std::size_t putPlainAscii(const char16_t *units, char *out) {
    // A unit stops the run when it has bits above ASCII or is '\n': one bit for each.
    unsigned stops = 0;
#if defined(__SSE2__) && !defined(LTKW_PORTABLE_VECTORS)
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + 8));
    // SSE2 compares 16-bit units for equality only: the bits above ASCII are tested against 0.
    const __m128i aboveAscii = _mm_set1_epi16(static_cast<short>(~(kAsciiEnd - 1u)));
    const __m128i lineFeed = _mm_set1_epi16('\n');
    const __m128i zero = _mm_setzero_si128();
    const auto stop = [&](__m128i v) {
        const __m128i plain = _mm_cmpeq_epi16(_mm_and_si128(v, aboveAscii), zero);
        return _mm_or_si128(_mm_andnot_si128(plain, _mm_set1_epi16(-1)),
                            _mm_cmpeq_epi16(v, lineFeed));
    };
    stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(stop(first), stop(second))));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(first, second));
#else
    for (std::size_t i = 0; i < block::kBytes; ++i) {
        const char16_t unit = units[i];
        out[i] = static_cast<char>(unit);
        if (unit >= kAsciiEnd || unit == u'\n')
            stops |= 1u << i;
    }
#endif
    return stops == 0 ? block::kBytes : static_cast<std::size_t>(std::countr_zero(stops));
}

// One encoding of the text into the sink, piece by piece, with what lasts from one piece to the
// next: the bytes not yet handed over and a high surrogate whose pair the next piece completes.
class Writer {
  public:
    Writer(LogEncoding encoding, LogEncoder::Breaks breaks,
           std::span<const LogEncoder::StandIn> standIns, const LogEncoder::Sink &sink)
        : encoding_(encoding), breaks_(breaks), standIns_(standIns), sink_(sink) {}

    void write(std::u16string_view text) {
        while (!text.empty()) {
            const std::u16string_view chunk = text.substr(0, kChunkUnits);
            used_ = static_cast<std::size_t>(put(chunk, buffer_.get() + used_) - buffer_.get());
            if (used_ >= LogEncoder::kPieceBytes)
                handOver();
            text.remove_prefix(chunk.size());
        }
    }

    void finish() {
        if (pendingHigh_ != 0)
            used_ = static_cast<std::size_t>(putUtf8(buffer_.get() + used_, kReplacementCharacter) -
                                             buffer_.get());
        pendingHigh_ = 0;
        if (used_ > 0)
            handOver();
    }

  private:
    void handOver() {
        sink_(std::string_view(buffer_.get(), used_));
        used_ = 0;
    }

    [[nodiscard]] bool isBreak(char16_t unit) const {
        return unit == u'\n' || (unit == kLineSeparator && breaks_.lineSeparators) ||
               (unit == kParagraphSeparator && breaks_.paragraphSeparators);
    }

    // The character a lone low surrogate stands for, else U+FFFD.
    [[nodiscard]] char32_t standingFor(char16_t unit) const {
        const auto found = std::find_if(standIns_.begin(), standIns_.end(),
                                        [unit](const auto &s) { return s.standIn == unit; });
        return found != standIns_.end() ? found->character : kReplacementCharacter;
    }

    char *put(std::u16string_view text, char *out) {
        const char16_t *p = text.data();
        const char16_t *const end = p + text.size();
        if (pendingHigh_ != 0 && p != end) {
            out = putUtf8(out, isLowSurrogate(*p) ? fromSurrogates(pendingHigh_, *p++)
                                                  : kReplacementCharacter);
            pendingHigh_ = 0;
        }
        while (p != end) {
            // Most of a log is plain ASCII: sixteen units at a time up to the next other unit.
            while (end - p >= static_cast<std::ptrdiff_t>(block::kBytes)) {
                const std::size_t plain = putPlainAscii(p, out);
                p += plain;
                out += plain;
                if (plain < block::kBytes)
                    break;
            }
            if (p == end)
                break;
            const char16_t unit = *p++;
            if (unit < kAsciiEnd && unit != u'\n') {
                *out++ = static_cast<char>(unit);
                continue;
            }
            if (isBreak(unit)) {
                out = putLineBreak(out);
                continue;
            }
            if (encoding_ == LogEncoding::Windows1252) {
                // The text was seen to fit; should a character not fit all the same, it is
                // written in UTF-8 below rather than lost.
                if (const auto byte = unicodeToWindows1252(unit)) {
                    *out++ = static_cast<char>(*byte);
                    continue;
                }
            }
            char32_t cp = unit;
            if (isHighSurrogate(unit)) {
                if (p == end) {
                    pendingHigh_ = unit; // its pair may start the next piece
                    break;
                }
                cp = isLowSurrogate(*p) ? fromSurrogates(unit, *p++) : kReplacementCharacter;
            } else if (isLowSurrogate(unit)) {
                cp = standingFor(unit);
            }
            out = putUtf8(out, cp);
        }
        return out;
    }

    LogEncoding encoding_;
    LogEncoder::Breaks breaks_;
    std::span<const LogEncoder::StandIn> standIns_;
    const LogEncoder::Sink &sink_;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kBufferBytes);
    std::size_t used_ = 0;
    char16_t pendingHigh_ = 0;
};

} // namespace

LogEncoder::LogEncoder(LogEncoding preferred, Breaks breaks, std::span<const StandIn> standIns)
    : preferred_(preferred), breaks_(breaks), standIns_(standIns) {}

bool LogEncoder::fitsWindows1252(std::u16string_view text) const {
    for (const char16_t unit : text) {
        const bool lineBreak = (unit == kLineSeparator && breaks_.lineSeparators) ||
                               (unit == kParagraphSeparator && breaks_.paragraphSeparators);
        if (!lineBreak && !unicodeToWindows1252(unit))
            return false;
    }
    return true;
}

LogEncoding LogEncoder::encode(const Text &text, const Sink &sink) const {
    LogEncoding encoding = preferred_;
    if (encoding == LogEncoding::Windows1252) {
        bool fits = true;
        text([&](std::u16string_view piece) { fits = fits && fitsWindows1252(piece); });
        if (!fits)
            encoding = LogEncoding::Utf8;
    }
    Writer writer(encoding, breaks_, standIns_, sink);
    text([&](std::u16string_view piece) { writer.write(piece); });
    writer.finish();
    return encoding;
}

} // namespace ltkw
