// A log of any bytes along the memo's own path: written to a file, read by LogFile in small
// slices, decoded by LogDecoder into the pieces the memo takes, grouped into paragraphs as the
// memo groups them, encoded back by LogEncoder. Every log comes back as the bytes before its
// first zero byte, with every line break (CR LF, lone CR, lone LF, and a paragraph separator,
// which the memo cannot hold inside a line) as CR LF.

#include "core/logfile.h"
#include "core/logtext.h"
#include "saved_log.h"
#include "whole_log.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The memo's paragraphs: the decoded pieces joined, split at '\n'.
std::vector<std::u16string> paragraphsOf(const std::u16string &memo) {
    std::vector<std::u16string> paragraphs(1);
    for (const char16_t unit : memo) {
        if (unit == u'\n')
            paragraphs.emplace_back();
        else
            paragraphs.back().push_back(unit);
    }
    return paragraphs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    // Small slices stress every boundary; a large input gets a few dozen of them at most, so
    // that one input does not cost thousands of reads.
    const std::size_t sliceBytes = (size < 1024 ? 0 : size / 32) + data[0] % 16;
    const std::size_t capacity = data[1] < 8 ? data[1] : ltkw::kMemoCapacity;
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 2, size - 2);
    const std::string_view text = ltkw::test::untilZeroByte(bytes);

    // One file in memory for every input, as the log the viewer opens.
    static const int file = ::memfd_create("log", MFD_CLOEXEC);
    if (file < 0 || ::ftruncate(file, 0) != 0 ||
        ::pwrite(file, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        std::abort();
    const int fd = ::dup(file);
    std::u16string memo;
    ltkw::LogFacts facts;
    try {
        // As the viewer reads: as UTF-8 without separators of its own, again as what the text
        // turned out to be. The file does not change, so it never ends in "Cannot open file".
        ltkw::LogFile log(fd, "fuzz.log", capacity, sliceBytes);
        facts = log.readAs({}, [&](const ltkw::LogFacts &assumed) {
            memo.clear();
            auto decoder = std::make_shared<ltkw::LogDecoder>(assumed.encoding,
                                                              assumed.holdsLineSeparator ? 1 : 3);
            return [&memo, decoder, sliceBytes](std::string_view slice) {
                if (slice.size() > std::max(sliceBytes, ltkw::kMinSliceBytes) + 1)
                    std::abort();
                const std::u16string_view piece = decoder->decode(slice);
                if (piece.size() > slice.size())
                    std::abort();
                memo.append(piece);
            };
        });
    } catch (const ltkw::LogFileError &e) {
        if (e.kind() == ltkw::LogFileError::Kind::TooLarge && text.size() > capacity)
            return 0;
        std::abort();
    }
    if (text.size() > capacity || facts.size != text.size() ||
        facts.fingerprint != ltkw::examineLog(text).fingerprint)
        std::abort();

    const auto paragraphs = paragraphsOf(memo);
    const ltkw::LogEncoder encoder(facts.encoding, !facts.holdsLineSeparator);
    std::string saved;
    const auto written = encoder.encode(
        [&](const auto &paragraph) {
            for (const auto &p : paragraphs)
                paragraph(p);
        },
        [&](std::string_view piece) { saved.append(piece); });
    if (written != facts.encoding)
        std::abort();
    if (saved != ltkw::test::expectedSavedBytes(text, facts.encoding == ltkw::LogEncoding::Utf8))
        std::abort();
    return 0;
}
