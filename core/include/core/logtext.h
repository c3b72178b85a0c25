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
#include <memory>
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

[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// The character of UTF-8 that starts at `at`: its length (1 to 4 bytes) and value, or length 0
// where no valid character starts there (a byte that cannot lead, too few bytes, a missing
// continuation byte, an overlong form, a surrogate, a value above U+10FFFF).
struct Utf8Sequence {
    unsigned length = 0;
    char32_t value = 0;
};
[[nodiscard]] Utf8Sequence utf8Sequence(std::string_view bytes, std::size_t at);

// UTF-16 surrogates: a character from U+10000 up is a high surrogate carrying its upper ten bits
// (less the plane offset) followed by a low one carrying the lower ten.
inline constexpr char32_t kFirstSupplementary = 0x10000;
inline constexpr char32_t kFirstHighSurrogate = 0xD800;
inline constexpr char32_t kFirstLowSurrogate = 0xDC00;
inline constexpr char32_t kSurrogatesEnd = 0xE000;
inline constexpr unsigned kSurrogateBits = 10;
[[nodiscard]] constexpr bool isSurrogate(char32_t c) {
    return c >= kFirstHighSurrogate && c < kSurrogatesEnd;
}
[[nodiscard]] constexpr bool isHighSurrogate(char32_t c) {
    return c >= kFirstHighSurrogate && c < kFirstLowSurrogate;
}
[[nodiscard]] constexpr bool isLowSurrogate(char32_t c) {
    return c >= kFirstLowSurrogate && c < kSurrogatesEnd;
}
[[nodiscard]] constexpr char16_t highSurrogate(char32_t c) {
    return static_cast<char16_t>(kFirstHighSurrogate +
                                 ((c - kFirstSupplementary) >> kSurrogateBits));
}
[[nodiscard]] constexpr char16_t lowSurrogate(char32_t c) {
    return static_cast<char16_t>(kFirstLowSurrogate +
                                 ((c - kFirstSupplementary) & ((1u << kSurrogateBits) - 1)));
}
[[nodiscard]] constexpr char32_t fromSurrogates(char32_t high, char32_t low) {
    return kFirstSupplementary + ((high - kFirstHighSurrogate) << kSurrogateBits) +
           (low - kFirstLowSurrogate);
}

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
    ~LogExaminer();
    LogExaminer(LogExaminer &&) noexcept;
    LogExaminer &operator=(LogExaminer &&) noexcept;
    void add(std::string_view slice);
    [[nodiscard]] LogFacts facts() const;
    // Whether the text so far can still be what `assumed` says of its encoding and its line
    // separators (a text found not to be UTF-8 stays so; one found to hold a separator too).
    [[nodiscard]] bool agreesWith(const LogFacts &assumed) const;

  private:
    struct Fingerprint; // the hash's state, which only logtext.cpp knows
    struct Runs {
        std::size_t open = 0; // the unbroken run still open
        std::size_t longest = 0;
    };
    // Works on a copy held in registers while a slice is examined.
    static void addBreaks(Runs &runs, unsigned breaks, unsigned width);

    std::size_t size_ = 0;
    bool validUtf8_ = true;
    bool holdsLineSeparator_ = false;
    std::unique_ptr<Fingerprint> fingerprint_;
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
// and, when `separatorsAreBreaks`, U+2028 end lines. Every line break is written as CR LF.
// Windows-1252 is used when preferred and every character fits in it; otherwise UTF-8, where a lone
// surrogate becomes U+FFFD.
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

} // namespace ltkw
