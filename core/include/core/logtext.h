#pragma once
// A log is 8-bit text. Its text is what comes before the first zero byte. Every line break
// (CR LF, a lone CR, a lone LF) is one break. A text that is valid UTF-8 is read as UTF-8; any
// other is read byte by byte as Windows-1252, whose five undefined bytes stand for the C1
// controls of the same value. Either way each byte maps to characters that encode back to it.
//
// The memo takes a log as UTF-16 pieces decoded slice by slice (LogDecoder); lines may be
// grouped into paragraphs: within a paragraph lines end in U+2028 (line separator), paragraphs
// end in '\n'. Saving goes the other way (LogEncoder), paragraph by paragraph. U+2029, U+FDD0
// and U+FDD1 are characters of the text like any other; the decoder says where they occur,
// because a text document keeps them as its own paragraph and frame marks.
//
// Bounds: a decoded piece never holds more UTF-16 units than its slice has bytes (one byte
// gives at most one unit; four bytes of UTF-8 give two), and the decoder sizes its own buffer
// from that, so no input can make it write past its end.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ltkw {

enum class LogEncoding { Utf8, Windows1252 };

inline constexpr char16_t kLineSeparator = u'\u2028';
inline constexpr char16_t kParagraphSeparator = u'\u2029';

// The characters that a text document takes for its own paragraph and frame marks.
[[nodiscard]] constexpr bool isDocumentMark(char32_t c) {
    return c == kParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
}

[[nodiscard]] std::string_view untilZeroByte(std::string_view bytes);
[[nodiscard]] bool isValidUtf8(std::string_view bytes);
[[nodiscard]] bool isUtf8Continuation(char byte);

// Slices: a log is read in slices of about kSliceBytes. A slice ends where cutSlice says:
// never inside a UTF-8 character of a valid text (it steps back at most three bytes to the
// character's first byte) and never between CR and LF (it takes the LF too). So a slice holds
// between kSliceBytes - 3 and kSliceBytes + 1 bytes, whatever the input, and decoding or
// examining a text slice by slice gives what the whole text gives.
inline constexpr std::size_t kSliceBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMinSliceBytes = 4; // room for the longest UTF-8 character
// `window` holds the bytes from the slice's start: at least sliceBytes + 1 of them, or all that
// is left of the text. Returns the slice's length (all of the window when it is the last).
[[nodiscard]] std::size_t cutSlice(std::string_view window, std::size_t sliceBytes);
// Hands a text in memory to `use` slice by slice, cut as above.
void forEachSlice(std::string_view text, std::size_t sliceBytes,
                  const std::function<void(std::string_view)> &use);

// What the viewer needs to know about a log's text before it shows it.
struct LogFacts {
    std::size_t size = 0; // bytes of text
    LogEncoding encoding = LogEncoding::Utf8;
    bool holdsLineSeparator = false; // a literal U+2028 in a UTF-8 log
    // Of the text with every line break made one: two logs that differ only in their line
    // breaks have the same fingerprint.
    std::uint64_t fingerprint = 0;
    // The longest run of bytes with no space, tab, hyphen or line break: where a line may not
    // be broken between words.
    std::size_t longestUnbrokenRun = 0;
};

// Gathers the facts slice by slice. The slices must be cut where LogFile cuts them: never
// inside a UTF-8 character of a valid text, never between CR and LF.
class LogExaminer {
  public:
    LogExaminer();
    void add(std::string_view slice);
    [[nodiscard]] LogFacts facts() const;
    // Whether the text so far can still be what `assumed` says of its encoding and its line
    // separators (a text found not to be UTF-8 stays so; one found to hold a separator too).
    [[nodiscard]] bool agreesWith(const LogFacts &assumed) const;

  private:
    // The fingerprint: the normalised text in 64-bit words, hashed in two lanes taken in turn.
    struct Hash {
        std::uint64_t lanes[2];
        unsigned lane = 0;
        std::uint64_t word = 0; // the bytes of a word not yet whole
        unsigned wordBytes = 0;
        std::uint64_t bytes = 0; // of the normalised text
    };
    struct Runs {
        std::size_t open = 0; // the unbroken run still open
        std::size_t longest = 0;
    };
    // Work on copies held in registers while a slice is examined.
    static void hashBytes(Hash &hash, std::uint64_t bytes, unsigned count);
    static void hashBlockPart(Hash &hash, const unsigned char *block, unsigned from, unsigned to);
    static void addBreaks(Runs &runs, unsigned breaks, unsigned width);

    std::size_t size_ = 0;
    bool validUtf8_ = true;
    bool holdsLineSeparator_ = false;
    Hash hash_;
    Runs runs_;
};

// The facts of a whole text in one go.
[[nodiscard]] LogFacts examineLog(std::string_view text);

// Turns slices of a log (cut as LogFile cuts them) into the memo's UTF-16 pieces.
class LogDecoder {
  public:
    // linesPerParagraph 1: every break is '\n'.
    LogDecoder(LogEncoding encoding, std::size_t linesPerParagraph);

    // The slice's text; valid until the next call. Invalid UTF-8 met in UTF-8 mode (a log that
    // changed while it was read) reads as Windows-1252.
    [[nodiscard]] std::u16string_view decode(std::string_view slice);
    // Whether the last piece holds a character that isDocumentMark: only then need the memo
    // look through it.
    [[nodiscard]] bool pieceHoldsDocumentMarks() const { return pieceHoldsDocumentMarks_; }

  private:
    LogEncoding encoding_;
    std::size_t linesPerParagraph_;
    std::size_t linesInParagraph_ = 0;
    bool pieceHoldsDocumentMarks_ = false;
    std::u16string buffer_;
};

// Encodes the memo's text back into a log's bytes. The text comes as paragraphs (each handed
// over by `paragraphs`, in order); paragraphs are joined by line breaks, and within one '\n'
// and, when `separatorsAreBreaks`, U+2028 end lines. Every line break is written as CR LF. Windows-1252 is used when preferred and every character fits in it; otherwise UTF-8,
// where a lone surrogate becomes U+FFFD.
class LogEncoder {
  public:
    using Paragraphs = std::function<void(const std::function<void(std::u16string_view)> &)>;
    using Sink = std::function<void(std::string_view)>;
    // Pieces handed to the sink hold about this many bytes (the last one fewer).
    static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

    LogEncoder(LogEncoding preferred, bool separatorsAreBreaks);
    // Reads the paragraphs (twice when Windows-1252 is preferred: once to see whether it fits)
    // and hands the bytes to `sink`. Returns the encoding written.
    LogEncoding encode(const Paragraphs &paragraphs, const Sink &sink) const;

    [[nodiscard]] bool fitsWindows1252(std::u16string_view text) const;
    void append(std::u16string_view text, LogEncoding encoding, std::string &out) const;

  private:
    LogEncoding preferred_;
    bool separatorsAreBreaks_;
};

// Whole texts at once, with '\n' line breaks, for tests and tools: they run the same decoder
// and encoder as the memo.
struct DecodedLog {
    std::string text; // UTF-8, lines separated by '\n'
    LogEncoding encoding = LogEncoding::Utf8;
};

struct EncodedLog {
    std::string bytes; // lines separated by CR LF
    LogEncoding encoding = LogEncoding::Utf8;
};

[[nodiscard]] DecodedLog decodeLog(std::string_view bytes, std::size_t sliceBytes = kSliceBytes);
// `text` must be UTF-8; anything else is refused with std::invalid_argument rather than
// encoded into nothing.
[[nodiscard]] EncodedLog encodeLog(std::string_view text, LogEncoding preferred);

} // namespace ltkw
