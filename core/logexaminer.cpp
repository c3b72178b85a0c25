// Examining a log slice by slice: whether it is UTF-8 and holds a line separator, its fingerprint
// and its longest unbroken run. The last two share one pass over the bytes, sixteen at a time.
#include "core/logexaminer.h"

#include "core/logslice.h"
#include "core/utf8.h"
#include "textblock.h"

#include <algorithm>
#include <bit>
#include <cstring>

// XXH3 from its header alone: inlined here, with nothing to link.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace ltkw {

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
    // Encoding and separator: passes of their own, each skipped once settled and stopped at its
    // first find.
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
    // The runs and the fingerprint share one pass: each block is loaded and compared with CR once.
    std::size_t i = 0;
    for (; i + block::kBytes <= n; i += block::kBytes) {
        const block::Bytes v = block::load(p + i);
        const auto crs = v == '\r';
        // Runs: a bit for each break byte. A CR LF may count as two breaks: the run between
        // them is empty, so the longest run is the same.
        addBreaks(runs, block::bits(crs | (v == '\n') | (v == ' ') | (v == '\t') | (v == '-')),
                  block::kBytes);
        const unsigned crBits = block::bits(crs);
        // Fingerprint, most blocks: with no CR a block is already in the normalised form.
        if (crBits == 0)
            fingerprint.putBlock(p + i);
        // Fingerprint, CR LF breaks only: bit k is byte k, so crBits << 1 marks the byte after
        // each CR, and all of those must be LFs; a CR in the last byte (0x8000) has its next
        // byte in the next block, unseen (the first test fails there too, as ~lfBits holds bit
        // 16). Then every CR starts a CR LF, and dropping the CRs normalises the block.
        else if (const unsigned lfBits = block::bits(v == '\n');
                 ((crBits << 1) & ~lfBits) == 0 && crBits < 0x8000u)
            fingerprint.putBlockWithoutCrs(p + i, crBits);
        // Fingerprint, a lone CR somewhere or a CR in the last byte: byte by byte.
        else
            putFrom(i, i + block::kBytes);
    }
    // The last bytes, fewer than a block: both passes byte by byte.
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

} // namespace ltkw
