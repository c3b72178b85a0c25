// Decoding a log's slices into the memo's UTF-16 pieces: plain ASCII sixteen bytes at a time,
// line breaks made the memo's, UTF-8 characters, and any other byte as Windows-1252.
#include "core/logdecoder.h"

#include "core/utf8.h"
#include "textblock.h"
#include "utf8read.h"
#include "windows1252.h"

#include <algorithm>
#include <bit>

namespace ltkw {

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

} // namespace ltkw
