#include "core/logtext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ltkw {
namespace {

// Windows-1252 0x80..0x9F; the undefined bytes map to the C1 control of the same value.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Words loaded from memory hold their first byte lowest.
static_assert(std::endian::native == std::endian::little);

// Sixteen bytes at once, in the compiler's portable vectors (SSE2 on x86-64, NEON on ARM).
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
#if defined(__SSE2__)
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

char32_t windows1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80u];
    return byte;
}

std::optional<unsigned char> unicodeToWindows1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

void appendUtf8(std::string &out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Reads one code point of valid UTF-8 at `i` and advances past it.
char32_t nextUtf8(std::string_view s, std::size_t &i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    const std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
    char32_t cp = b0 & (len == 2 ? 0x1Fu : len == 3 ? 0x0Fu : 0x07u);
    for (std::size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    i += len;
    return cp;
}

} // namespace

std::string_view untilZeroByte(std::string_view bytes) {
    const void *zero = std::memchr(bytes.data(), 0, bytes.size());
    if (zero == nullptr)
        return bytes;
    return bytes.substr(0,
                        static_cast<std::size_t>(static_cast<const char *>(zero) - bytes.data()));
}

bool isValidUtf8(std::string_view s) {
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // Fast path over ASCII, sixteen bytes at a time.
        while (i + block::kBytes <= n && block::bits(block::load(p + i) >= 0x80) == 0)
            i += block::kBytes;
        if (i >= n)
            break;
        const unsigned char b0 = p[i];
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            if (b0 == 0xE0)
                lo = 0xA0; // overlong
            if (b0 == 0xED)
                hi = 0x9F; // surrogates
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            if (b0 == 0xF0)
                lo = 0x90; // overlong
            if (b0 == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (std::size_t k = 2; k < len; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

bool isUtf8Continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::size_t cutSlice(std::string_view window, std::size_t sliceBytes) {
    sliceBytes = std::max(sliceBytes, kMinSliceBytes);
    if (window.size() <= sliceBytes)
        return window.size();
    std::size_t end = sliceBytes;
    for (int back = 0; back < 3 && isUtf8Continuation(window[end]); ++back)
        --end;
    if (window[end - 1] == '\r' && window[end] == '\n')
        ++end;
    return end;
}

namespace {

constexpr std::uint64_t kHashSeed = 0x243F6A8885A308D3ull;
constexpr std::uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
    hash ^= word;
    hash *= kHashMultiplier;
    return hash ^ (hash >> 29);
}

} // namespace

void forEachSlice(std::string_view text, std::size_t sliceBytes,
                  const std::function<void(std::string_view)> &use) {
    sliceBytes = std::max(sliceBytes, kMinSliceBytes);
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t n = cutSlice(text.substr(from, sliceBytes + 1), sliceBytes);
        use(text.substr(from, n));
        from += n;
    }
}

LogExaminer::LogExaminer() : hash_{{kHashSeed, ~kHashSeed}} {}

inline void LogExaminer::hashBytes(Hash &hash, std::uint64_t bytes, unsigned count) {
    // `count` bytes (1 to 8) in the low end of `bytes`, nothing above them.
    hash.bytes += count;
    const unsigned have = hash.wordBytes;
    hash.word |= bytes << (8 * have);
    if (have + count < 8) {
        hash.wordBytes = have + count;
        return;
    }
    // Two lanes taken in turn, so that one multiplication need not wait for the one before.
    hash.lanes[hash.lane] = mix(hash.lanes[hash.lane], hash.word);
    hash.lane ^= 1u;
    const unsigned taken = 8 - have; // of `bytes`, into the word just mixed
    hash.word = taken == 8 ? 0 : bytes >> (8 * taken);
    hash.wordBytes = have + count - 8;
}

inline void LogExaminer::hashBlockPart(Hash &hash, const unsigned char *block, unsigned from,
                                       unsigned to) {
    // Bytes [from, to) of a 16-byte block.
    __extension__ using Bits128 = unsigned __int128;
    Bits128 all;
    std::memcpy(&all, block, sizeof all);
    all >>= 8 * from;
    for (unsigned count = to - from; count != 0;) {
        const unsigned now = std::min(count, 8u);
        const auto low = static_cast<std::uint64_t>(all);
        hashBytes(hash, now == 8 ? low : low & ((std::uint64_t{1} << (8 * now)) - 1), now);
        all >>= 64;
        count -= now;
    }
}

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
        for (unsigned rest = breaks & (breaks - 1), previous = first; rest != 0;
             rest &= rest - 1) {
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
    const auto *p = reinterpret_cast<const unsigned char *>(slice.data());
    const std::size_t n = slice.size();
    Hash hash = hash_;
    Runs runs = runs_;
    // The fingerprint reads the text with its line breaks made one: a CR LF or a lone CR
    // counts as one '\n'. A CR LF is never split between slices.
    const auto hashFrom = [&](std::size_t i, std::size_t end) {
        for (; i < end; ++i) {
            if (p[i] != '\r')
                hashBytes(hash, p[i], 1);
            else if (i + 1 >= n || p[i + 1] != '\n')
                hashBytes(hash, '\n', 1);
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
        if (crBits == 0) {
            std::uint64_t w[2];
            std::memcpy(w, p + i, sizeof w);
            hashBytes(hash, w[0], 8);
            hashBytes(hash, w[1], 8);
        } else if (const unsigned lfBits = block::bits(v == '\n');
                   ((crBits << 1) & ~lfBits) == 0 && crBits < 0x8000u) {
            // Every CR is the first half of a CR LF in this block: the text without those CRs.
            unsigned from = 0;
            for (unsigned rest = crBits; rest != 0; rest &= rest - 1) {
                const auto cr = static_cast<unsigned>(std::countr_zero(rest));
                hashBlockPart(hash, p + i, from, cr);
                from = cr + 1;
            }
            hashBlockPart(hash, p + i, from, block::kBytes);
        } else {
            hashFrom(i, i + block::kBytes);
        }
    }
    for (; i < n; ++i) {
        const unsigned char c = p[i];
        addBreaks(runs, c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '-' ? 1u : 0u,
                  1);
        hashFrom(i, i + 1);
    }
    hash_ = hash;
    runs_ = runs;
}

LogFacts LogExaminer::facts() const {
    LogFacts facts;
    facts.size = size_;
    facts.encoding = validUtf8_ ? LogEncoding::Utf8 : LogEncoding::Windows1252;
    facts.holdsLineSeparator = validUtf8_ && holdsLineSeparator_;
    facts.fingerprint =
        mix(mix(mix(hash_.lanes[0], hash_.lanes[1]), hash_.word), hash_.bytes);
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

LogDecoder::LogDecoder(LogEncoding encoding, std::size_t linesPerParagraph)
    : encoding_(encoding), linesPerParagraph_(std::max<std::size_t>(linesPerParagraph, 1)) {}

std::u16string_view LogDecoder::decode(std::string_view slice) {
    // One byte gives at most one unit: the buffer can hold the whole slice's text.
    if (buffer_.size() < slice.size())
        buffer_.resize(slice.size());
    char16_t *out = buffer_.data();
    pieceHoldsDocumentMarks_ = false;
    const auto *p = reinterpret_cast<const unsigned char *>(slice.data());
    const auto *const end = p + slice.size();
    auto lineBreak = [&] {
        if (++linesInParagraph_ >= linesPerParagraph_) {
            linesInParagraph_ = 0;
            *out++ = u'\n';
        } else {
            *out++ = kLineSeparator;
        }
    };
    while (p < end) {
        // Plain ASCII up to the next line break or other byte: widened as it is, sixteen
        // bytes at a time. All sixteen are written; those past the plain ones are written over
        // next. They fit: the output is never longer than the input read so far.
        if (end - p >= static_cast<std::ptrdiff_t>(block::kBytes)) {
            const block::Bytes v = block::load(p);
            const unsigned special = block::bits((v >= 0x80) | (v == '\r') | (v == '\n'));
            block::widen(v, out);
            const auto plain =
                special == 0 ? block::kBytes : static_cast<std::size_t>(std::countr_zero(special));
            p += plain;
            out += plain;
            if (plain != 0)
                continue;
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            if (b == '\r') {
                if (p < end && *p == '\n')
                    ++p;
                lineBreak();
            } else if (b == '\n') {
                lineBreak();
            } else {
                *out++ = static_cast<char16_t>(b);
            }
            continue;
        }
        if (encoding_ == LogEncoding::Utf8) {
            // A valid sequence gives its character: the lead byte's range, continuation bytes,
            // and a value that is neither overlong, a surrogate nor above U+10FFFF.
            const auto left = static_cast<std::size_t>(end - p);
            const auto more = [p](std::size_t k) { return char32_t{p[k] & 0x3Fu}; };
            const auto continues = [p](std::size_t k) { return (p[k] & 0xC0u) == 0x80u; };
            if (b >= 0xC2 && b <= 0xDF && left >= 2 && continues(1)) {
                *out++ = static_cast<char16_t>(((b & 0x1Fu) << 6) | more(1));
                p += 2;
                continue;
            }
            if (b >= 0xE0 && b <= 0xEF && left >= 3 && continues(1) && continues(2)) {
                const char32_t cp = ((b & 0x0Fu) << 12) | (more(1) << 6) | more(2);
                if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
                    pieceHoldsDocumentMarks_ = pieceHoldsDocumentMarks_ || isDocumentMark(cp);
                    *out++ = static_cast<char16_t>(cp);
                    p += 3;
                    continue;
                }
            }
            if (b >= 0xF0 && b <= 0xF4 && left >= 4 && continues(1) && continues(2) &&
                continues(3)) {
                const char32_t cp =
                    ((b & 0x07u) << 18) | (more(1) << 12) | (more(2) << 6) | more(3);
                if (cp >= 0x10000 && cp <= 0x10FFFF) {
                    *out++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                    *out++ = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
                    p += 4;
                    continue;
                }
            }
        }
        *out++ = static_cast<char16_t>(windows1252ToUnicode(b));
        ++p;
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
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            cp = 0xFFFD;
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

DecodedLog decodeLog(std::string_view bytes, std::size_t sliceBytes) {
    const std::string_view text = untilZeroByte(bytes);
    DecodedLog out;
    out.encoding = examineLog(text).encoding;
    out.text.reserve(text.size());
    LogDecoder decoder(out.encoding, 1);
    forEachSlice(text, sliceBytes, [&](std::string_view slice) {
        const std::u16string_view units = decoder.decode(slice);
        for (std::size_t i = 0; i < units.size(); ++i) {
            char32_t cp = units[i];
            if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size()) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
                ++i;
            }
            appendUtf8(out.text, cp);
        }
    });
    return out;
}

EncodedLog encodeLog(std::string_view text, LogEncoding preferred) {
    if (!isValidUtf8(text))
        throw std::invalid_argument("encodeLog: the text is not UTF-8");
    std::u16string units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = nextUtf8(text, i);
        if (cp >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
    }
    EncodedLog out;
    out.bytes.reserve(text.size() + text.size() / 32);
    const LogEncoder encoder(preferred, true);
    out.encoding = encoder.encode([&](const auto &paragraph) { paragraph(units); },
                                  [&](std::string_view piece) { out.bytes.append(piece); });
    return out;
}

} // namespace ltkw
