// A log of any bytes through the memo as the viewer opens and saves it: written to a file, read
// by LogFile in small slices into the real memo's own document (in an offscreen application),
// its first part off screen and the rest slice by slice into the shown document, saved again by
// the memo. Every log comes back as the bytes before its first zero byte, with
// every line break (CR LF, lone CR, lone LF) as CR LF and every other character as it was. The
// whole memo copied gives the log's characters with LF line breaks.

#include "core/logexaminer.h"
#include "core/logfile.h"
#include "logbook/memo.h"
#include "saved_log.h"
#include "whole_log.h"

#include <QApplication>
#include <QTextDocument>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

ltkw::Memo *theMemo = nullptr;

// What copying the whole memo must give: the log's text, each line break and each line
// separator as LF.
std::string expectedCopy(std::string_view text) {
    std::string out = ltkw::test::decodeLog(text).text;
    for (std::size_t at = out.find("\xE2\x80\xA8"); at != std::string::npos;
         at = out.find("\xE2\x80\xA8", at))
        out.replace(at, 3, "\n");
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_memo";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    theMemo = new ltkw::Memo;
    theMemo->resize(505, 385); // as in the window: lines wrap at its width
    return 0;
}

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
    ltkw::Memo &memo = *theMemo;
    try {
        // As the viewer reads: as UTF-8 without separators of its own, again as what the text
        // turned out to be. The file does not change, so it never ends in "Cannot open file".
        ltkw::LogFile log(::dup(file), "fuzz.log", capacity, sliceBytes);
        const std::size_t firstBytes = data[0] / 16 * sliceBytes;
        const std::unique_ptr<ltkw::Memo::Loading> loading = memo.startLoad(log, {}, firstBytes);
        while (loading->next())
            QCoreApplication::sendPostedEvents(); // the memo lays out what shows between slices
        if (!loading->ended())
            std::abort();
    } catch (const ltkw::LogFileError &e) {
        if (e.kind() == ltkw::LogFileError::Kind::TooLarge && text.size() > capacity)
            return 0;
        std::abort();
    }
    // What the memo posted for later (layout, updates) runs now, as the window's event loop
    // would run it: nothing piles up from one input to the next.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const ltkw::LogFacts facts = memo.loaded().value();
    if (text.size() > capacity || facts.size != text.size() ||
        facts.fingerprint != ltkw::examineLog(text).fingerprint || memo.document()->isModified())
        std::abort();
    if (memo.bytes() != ltkw::test::expectedSavedBytes(text))
        std::abort();
    const int end = memo.document()->characterCount() - 1;
    if (memo.clipboardText(0, end).toUtf8().toStdString() != expectedCopy(text))
        std::abort();
    return 0;
}
