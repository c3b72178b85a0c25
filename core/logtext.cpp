#include "core/logtext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// XXH3 from its header alone: inlined here, with nothing to link.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace ltkw {
namespace {

// Windows-1252 0x80..0x9F; the undefined bytes map to the C1 control of the same value.
constexpr unsigned char kFirstHighControl = 0x80;
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// UTF-8: a byte below kAsciiEnd is a character of its own; a longer character is a lead byte
// and continuation bytes, each continuation byte tagged in its top two bits and carrying six bits
// of the value.
constexpr unsigned char kAsciiEnd = 0x80;
constexpr unsigned char kContinuationTagMask = 0xC0;
constexpr unsigned char kContinuationTag = 0x80;
constexpr unsigned kContinuationBits = 6;
constexpr unsigned char kContinuationValueMask = 0x3F;
constexpr std::size_t kLongestUtf8 = 4;
constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kReplacementCharacter = 0xFFFD;

// A character of two, three or four bytes: the range of its lead byte, the value bits the lead
// carries, and the least value that needs this many bytes (a smaller one is overlong).
struct Utf8Form {
    unsigned char firstLead;
    unsigned char lastLead;
    unsigned char leadTag; // the bits above the value in every lead byte of the form
    unsigned char leadValueMask;
    char32_t least;
};
constexpr Utf8Form kTwoBytes{0xC2, 0xDF, 0xC0, 0x1F, 0x80};
constexpr Utf8Form kThreeBytes{0xE0, 0xEF, 0xE0, 0x0F, 0x800};
constexpr Utf8Form kFourBytes{0xF0, 0xF4, 0xF0, 0x07, 0x10000};

// Words loaded from memory hold their first byte lowest.
static_assert(std::endian::native == std::endian::little);

const unsigned char *bytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char *>(s.data());
}

// Sixteen bytes at once, in the compiler's portable vectors (SSE2 on x86-64, NEON on ARM).
// LTKW_PORTABLE_VECTORS leaves SSE2 out, so that a build on x86-64 tests what other machines run.
namespace block {
constexpr std::size_t kBytes = 16;
using Bytes = unsigned char __attribute__((vector_size(kBytes)));
using Units = char16_t __attribute__((vector_size(2 * kBytes)));
inline Bytes load(const unsigned char *p) {
    Bytes v;
    std::memcpy(&v, p, kBytes);
    return v;
}
// One bit for each byte where the comparison `m` holds, the first byte's the lowest.
template <typename Mask> inline unsigned bits(Mask m) {
#if defined(__SSE2__) && !defined(LTKW_PORTABLE_VECTORS)
    __m128i v;
    std::memcpy(&v, &m, kBytes);
    return static_cast<unsigned>(_mm_movemask_epi8(v));
#else
    std::uint64_t half[2];
    std::memcpy(half, &m, kBytes);
    // The top bit of each byte, gathered into the top byte by one multiplication.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    constexpr std::uint64_t kGather = 0x0002040810204081ull;
    const auto gather = [](std::uint64_t w) {
        return static_cast<unsigned>(((w & kHighBits) * kGather) >> 56);
    };
    return gather(half[0]) | (gather(half[1]) << 8);
#endif
}
// Widens plain ASCII bytes into UTF-16 units.
inline void widen(Bytes v, char16_t *out) {
    const Units units = __builtin_convertvector(v, Units);
    std::memcpy(out, &units, sizeof units);
}
} // namespace block

bool isContinuation(unsigned char byte) {
    return (byte & kContinuationTagMask) == kContinuationTag;
}

// The character at `p`, or length 0 where none starts: a lead byte out of range, too few bytes
// left, a byte that does not continue it, or a value that is overlong, a surrogate or above
// U+10FFFF. Validation, decoding and reading all take characters from here.
[[gnu::always_inline]] inline Utf8Sequence readUtf8(const unsigned char *p,
                                                    const unsigned char *end) {
    const unsigned char lead = *p;
    if (lead < kAsciiEnd)
        return {1, lead};
    const std::size_t length = lead < kThreeBytes.firstLead  ? 2
                               : lead < kFourBytes.firstLead ? 3
                                                             : 4;
    const Utf8Form &form = length == 2 ? kTwoBytes : length == 3 ? kThreeBytes : kFourBytes;
    if (lead < form.firstLead || lead > form.lastLead || static_cast<std::size_t>(end - p) < length)
        return {};
    char32_t value = lead & form.leadValueMask;
    for (std::size_t k = 1; k < length; ++k) {
        if (!isContinuation(p[k]))
            return {};
        value = (value << kContinuationBits) | (p[k] & kContinuationValueMask);
    }
    if (value < form.least || value > kLastCodePoint || isSurrogate(value))
        return {};
    return {static_cast<unsigned>(length), value};
}

// Past the ASCII at `p`, sixteen bytes at a time: where a block holds a byte of kAsciiEnd or
// above, or fewer than sixteen bytes are left.
inline const unsigned char *afterAsciiBlocks(const unsigned char *p, const unsigned char *end) {
    while (static_cast<std::size_t>(end - p) >= block::kBytes &&
           block::bits(block::load(p) >= kAsciiEnd) == 0)
        p += block::kBytes;
    return p;
}

char32_t windows1252ToUnicode(unsigned char byte) {
    if (byte >= kFirstHighControl && byte < kFirstHighControl + kHighControls.size())
        return kHighControls[byte - kFirstHighControl];
    return byte;
}

std::optional<unsigned char> unicodeToWindows1252(char32_t cp) {
    if (cp < kFirstHighControl || (cp >= kFirstHighControl + kHighControls.size() && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp)
            return static_cast<unsigned char>(kFirstHighControl + i);
    return std::nullopt;
}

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

Utf8Sequence utf8Sequence(std::string_view bytes, std::size_t at) {
    const auto *p = bytesOf(bytes);
    return at < bytes.size() ? readUtf8(p + at, p + bytes.size()) : Utf8Sequence{};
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

std::size_t cutSlice(std::string_view window, std::size_t sliceBytes) {
    sliceBytes = std::max(sliceBytes, kMinSliceBytes);
    if (window.size() <= sliceBytes)
        return window.size();
    std::size_t end = sliceBytes;
    for (std::size_t back = 1; back < kLongestUtf8 && isContinuation(bytesOf(window)[end]); ++back)
        --end;
    if (window[end - 1] == '\r' && window[end] == '\n')
        ++end;
    return end;
}

void forEachSlice(std::string_view text, std::size_t sliceBytes,
                  const std::function<void(std::string_view)> &use) {
    sliceBytes = std::max(sliceBytes, kMinSliceBytes);
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t n = cutSlice(text.substr(from, sliceBytes + 1), sliceBytes);
        use(text.substr(from, n));
        from += n;
    }
}

// The fingerprint: XXH3 over the text with its line breaks made one. The normalised bytes gather
// in a small buffer that is hashed whenever it fills, so that XXH3 takes long stretches even
// though a log has a line break every few dozen bytes.
struct LogExaminer::Fingerprint {
    static constexpr std::size_t kBufferBytes = 4096;
    XXH3_state_t state;
    std::size_t filled = 0;
    // Room for a whole block past the limit: a block's bytes are copied sixteen at a time.
    unsigned char buffer[kBufferBytes + 2 * block::kBytes];

    Fingerprint() { XXH3_64bits_reset(&state); }
    void flushIfFull() {
        if (filled >= kBufferBytes) {
            XXH3_64bits_update(&state, buffer, filled);
            filled = 0;
        }
    }
    void put(unsigned char byte) {
        buffer[filled++] = byte;
        flushIfFull();
    }
    // A block without CRs, as it is.
    void putBlock(const unsigned char *p) {
        std::memcpy(buffer + filled, p, block::kBytes);
        filled += block::kBytes;
        flushIfFull();
    }
    // A block whose every CR (a bit of `crBits`) is the first half of a CR LF in the block:
    // the block without those CRs.
    void putBlockWithoutCrs(const unsigned char *p, unsigned crBits) {
        unsigned char padded[2 * block::kBytes] = {};
        std::memcpy(padded, p, block::kBytes);
        unsigned from = 0;
        for (unsigned rest = crBits; rest != 0; rest &= rest - 1) {
            const auto cr = static_cast<unsigned>(std::countr_zero(rest));
            std::memcpy(buffer + filled, padded + from, block::kBytes);
            filled += cr - from;
            from = cr + 1;
        }
        std::memcpy(buffer + filled, padded + from, block::kBytes);
        filled += block::kBytes - from;
        flushIfFull();
    }
    std::uint64_t digest() const {
        XXH3_state_t copy;
        XXH3_copyState(&copy, &state);
        XXH3_64bits_update(&copy, buffer, filled);
        return XXH3_64bits_digest(&copy);
    }
};

LogExaminer::LogExaminer() : fingerprint_(std::make_unique<Fingerprint>()) {}
LogExaminer::~LogExaminer() = default;
LogExaminer::LogExaminer(LogExaminer &&) noexcept = default;
LogExaminer &LogExaminer::operator=(LogExaminer &&) noexcept = default;

inline void LogExaminer::addBreaks(Runs &runs, unsigned breaks, unsigned width) {
    // `breaks` has a bit for each of the `width` bytes that is a break.
    if (breaks == 0) {
        runs.open += width;
        return;
    }
    const auto first = static_cast<unsigned>(std::countr_zero(breaks));
    const auto last = static_cast<unsigned>(std::bit_width(breaks) - 1);
    runs.longest = std::max(runs.longest, runs.open + first);
    // A run between two breaks of the block is shorter than the span between its first and
    // last break: it matters only while nothing that long has been seen.
    if (last > first && runs.longest + 1 < last - first)
        for (unsigned rest = breaks & (breaks - 1), previous = first; rest != 0; rest &= rest - 1) {
            const auto at = static_cast<unsigned>(std::countr_zero(rest));
            runs.longest = std::max<std::size_t>(runs.longest, at - previous - 1);
            previous = at;
        }
    runs.open = width - 1 - last;
}

void LogExaminer::add(std::string_view slice) {
    size_ += slice.size();
    if (validUtf8_ && !isValidUtf8(slice))
        validUtf8_ = false;
    if (validUtf8_ && !holdsLineSeparator_ && slice.find("\xE2\x80\xA8") != std::string_view::npos)
        holdsLineSeparator_ = true;
    const auto *p = bytesOf(slice);
    const std::size_t n = slice.size();
    Fingerprint &fingerprint = *fingerprint_;
    Runs runs = runs_;
    // The fingerprint reads the text with its line breaks made one: a CR LF or a lone CR
    // counts as one '\n'. A CR LF is never split between slices.
    const auto putFrom = [&](std::size_t i, std::size_t end) {
        for (; i < end; ++i) {
            if (p[i] != '\r')
                fingerprint.put(p[i]);
            else if (i + 1 >= n || p[i + 1] != '\n')
                fingerprint.put('\n');
        }
    };
    std::size_t i = 0;
    for (; i + block::kBytes <= n; i += block::kBytes) {
        const block::Bytes v = block::load(p + i);
        const auto crs = v == '\r';
        // A CR and the LF after it break a run as one break would.
        addBreaks(runs, block::bits(crs | (v == '\n') | (v == ' ') | (v == '\t') | (v == '-')),
                  block::kBytes);
        const unsigned crBits = block::bits(crs);
        if (crBits == 0)
            fingerprint.putBlock(p + i);
        else if (const unsigned lfBits = block::bits(v == '\n');
                 ((crBits << 1) & ~lfBits) == 0 && crBits < 0x8000u)
            fingerprint.putBlockWithoutCrs(p + i, crBits);
        else
            putFrom(i, i + block::kBytes);
    }
    for (; i < n; ++i) {
        const unsigned char c = p[i];
        addBreaks(runs, c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '-' ? 1u : 0u, 1);
        putFrom(i, i + 1);
    }
    runs_ = runs;
}

LogFacts LogExaminer::facts() const {
    LogFacts facts;
    facts.size = size_;
    facts.encoding = validUtf8_ ? LogEncoding::Utf8 : LogEncoding::Windows1252;
    facts.holdsLineSeparator = validUtf8_ && holdsLineSeparator_;
    facts.fingerprint = fingerprint_->digest();
    facts.longestUnbrokenRun = std::max(runs_.longest, runs_.open);
    return facts;
}

bool LogExaminer::agreesWith(const LogFacts &assumed) const {
    if (!validUtf8_)
        return assumed.encoding == LogEncoding::Windows1252;
    // Valid so far: a later byte may still make it Windows-1252.
    return assumed.encoding == LogEncoding::Windows1252 || assumed.holdsLineSeparator ||
           !holdsLineSeparator_;
}

LogFacts examineLog(std::string_view text) {
    LogExaminer examiner;
    forEachSlice(text, kSliceBytes, [&](std::string_view slice) { examiner.add(slice); });
    return examiner.facts();
}

// The decoder's steps, one for each kind of text at the reading position: a run of plain ASCII,
// a line break, a character of UTF-8, a byte of Windows-1252. None writes more units than it
// takes bytes, so the buffer sized from the slice holds what they write.
namespace {

// An ASCII run: the plain ASCII bytes from `p` up to the next line break or other byte, widened
// as they are, sixteen bytes at a time. Returns how many it took: 0 when the byte at `p` is not
// plain or fewer than sixteen bytes are left. All sixteen units are written; those past the run
// are written over by the next step. They fit: the output is never longer than the input read.
inline std::size_t widenAsciiRun(const unsigned char *p, const unsigned char *end, char16_t *out) {
    if (static_cast<std::size_t>(end - p) < block::kBytes)
        return 0;
    const block::Bytes v = block::load(p);
    const unsigned special = block::bits((v >= kAsciiEnd) | (v == '\r') | (v == '\n'));
    block::widen(v, out);
    return special == 0 ? block::kBytes : static_cast<std::size_t>(std::countr_zero(special));
}

// A line break: CR LF, a lone CR or a lone LF. Returns where it ends.
inline bool startsLineBreak(unsigned char byte) { return byte == '\r' || byte == '\n'; }
inline const unsigned char *afterLineBreak(const unsigned char *p, const unsigned char *end) {
    const bool crLf = *p == '\r' && end - p >= 2 && p[1] == '\n';
    return p + (crLf ? 2 : 1);
}
// Its unit: the last line of a paragraph ends in '\n', the others in the line separator.
inline char16_t lineBreakUnit(std::size_t &linesInParagraph, std::size_t linesPerParagraph) {
    if (++linesInParagraph < linesPerParagraph)
        return kLineSeparator;
    linesInParagraph = 0;
    return u'\n';
}

// A character of UTF-8 (read by readUtf8): one unit, or two surrogates above U+FFFF.
inline char16_t *putUtf16(char32_t c, char16_t *out) {
    if (c < kFirstSupplementary) {
        *out++ = static_cast<char16_t>(c);
        return out;
    }
    *out++ = highSurrogate(c);
    *out++ = lowSurrogate(c);
    return out;
}

// A byte of Windows-1252: any byte the steps above do not take, in a Windows-1252 log or as
// invalid UTF-8 in a UTF-8 one.
inline char16_t windows1252Unit(unsigned char byte) {
    return static_cast<char16_t>(windows1252ToUnicode(byte));
}

} // namespace

LogDecoder::LogDecoder(LogEncoding encoding, std::size_t linesPerParagraph)
    : encoding_(encoding), linesPerParagraph_(std::max<std::size_t>(linesPerParagraph, 1)) {}

std::u16string_view LogDecoder::decode(std::string_view slice) {
    // One byte gives at most one unit: the buffer can hold the whole slice's text.
    if (buffer_.size() < slice.size())
        buffer_.resize(slice.size());
    char16_t *out = buffer_.data();
    pieceHoldsDocumentMarks_ = false;
    const auto *p = bytesOf(slice);
    const auto *const end = p + slice.size();
    const bool utf8 = encoding_ == LogEncoding::Utf8;
    while (p < end) {
        if (const std::size_t plain = widenAsciiRun(p, end, out); plain != 0) {
            p += plain;
            out += plain;
            continue;
        }
        if (startsLineBreak(*p)) {
            p = afterLineBreak(p, end);
            *out++ = lineBreakUnit(linesInParagraph_, linesPerParagraph_);
            continue;
        }
        if (utf8) {
            if (const Utf8Sequence c = readUtf8(p, end); c.length != 0) {
                pieceHoldsDocumentMarks_ = pieceHoldsDocumentMarks_ || isDocumentMark(c.value);
                out = putUtf16(c.value, out);
                p += c.length;
                continue;
            }
        }
        *out++ = windows1252Unit(*p++);
    }
    return {buffer_.data(), static_cast<std::size_t>(out - buffer_.data())};
}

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
