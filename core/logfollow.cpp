#include "core/logfollow.h"

#include "core/logdecoder.h"
#include "core/logfile.h"
#include "core/logslice.h"
#include "core/utf8.h"

#include <algorithm>

namespace ltkw {

std::size_t LogFileBytes::size() const { return file_.size(); }
std::size_t LogFileBytes::capacity() const { return file_.capacity(); }
std::string LogFileBytes::bytesFrom(std::size_t offset, std::size_t count) {
    return file_.bytesFrom(offset, count);
}

LogFollower::LogFollower(FileContents &file, std::size_t bytes, LogExaminer examiner,
                         bool endedAtZeroByte, const LogFacts &shownAs)
    : examiner_(std::move(examiner)), encoding_(shownAs.encoding),
      holdsLineSeparator_(shownAs.holdsLineSeparator), bytes_(bytes), ended_(endedAtZeroByte),
      lastBytes_(lastBytes(file, bytes)), firstBytes_(firstBytes(file, bytes)) {}

std::string LogFollower::firstBytes(FileContents &file, std::size_t end) {
    return file.bytesFrom(0, std::min(end, kFirstBlock));
}

std::string LogFollower::lastBytes(FileContents &file, std::size_t end) {
    const std::size_t from = end - std::min(end, kLastCompared);
    return file.bytesFrom(from, end - from);
}

std::size_t LogFollower::wholeLines(const std::string &added) {
    // A line ends at an LF, or at a CR that is not the last byte: a last CR may be the first
    // half of a CR LF still being written, and a character is never cut in two this way.
    const std::size_t lastLf = added.rfind('\n');
    const std::size_t lastCr =
        added.size() > 1 ? added.rfind('\r', added.size() - 2) : std::string::npos;
    return std::max(lastLf == std::string::npos ? 0 : lastLf + 1,
                    lastCr == std::string::npos ? 0 : lastCr + 1 + (added[lastCr + 1] == '\n'));
}

LogChange LogFollower::follow(FileContents &now) {
    using Kind = LogChange::Kind;
    if (now.size() < bytes_)
        return {Kind::ReadAgain, {}, {}};
    if (firstBytes(now, firstBytes_.size()) != firstBytes_)
        return {Kind::ReadAgain, {}, {}};
    const std::size_t before = lastBytes_.size();
    if (ended_)
        return {lastBytes(now, bytes_) == lastBytes_ ? Kind::Unchanged : Kind::ReadAgain, {}, {}};
    // The last bytes read before, read again with what follows them.
    std::string added = now.bytesFrom(bytes_ - before, SIZE_MAX);
    if (added.compare(0, before, lastBytes_) != 0)
        return {Kind::ReadAgain, {}, {}};
    // A CR among them, whose line break is shown, and an LF at the start of the new bytes make
    // one line break, not two.
    const bool afterCr = before > 0 && lastBytes_.back() == '\r';
    added.erase(0, before);
    const std::size_t skipped = afterCr && !added.empty() && added.front() == '\n' ? 1 : 0;
    added.erase(0, skipped);
    // A zero byte ends the text where it stands; otherwise whole lines only.
    const std::size_t zero = added.find('\0');
    const bool ends = zero != std::string::npos;
    if (!ends && now.size() > now.capacity()) {
        // The text goes on past the capacity (what was read stops there).
        ended_ = true;
        return {Kind::Stopped, {}, {}};
    }
    added.resize(ends ? zero : wholeLines(added));
    if (added.empty() && !ends && skipped == 0)
        return {Kind::Unchanged, {}, {}};
    // Only text that reads as the shown text was read can go after it.
    if (encoding_ == LogEncoding::Utf8 && !isValidUtf8(added))
        return {Kind::ReadAgain, {}, {}};
    LogDecoder decoder(encoding_, 1);
    std::u16string text(decoder.decode(added));
    if (decoder.pieceHoldsDocumentMarks() ||
        (!holdsLineSeparator_ && text.find(kLineSeparator) != std::u16string::npos))
        return {Kind::ReadAgain, {}, {}};

    forEachSlice(added, kSliceBytes, [&](std::string_view slice) { examiner_.add(slice); });
    bytes_ += skipped + added.size();
    ended_ = ends;
    lastBytes_ = lastBytes(now, bytes_);
    if (firstBytes_.size() < kFirstBlock) // once whole, what was added is past it
        firstBytes_ = firstBytes(now, bytes_);
    const Kind kind = ends ? Kind::Stopped : added.empty() ? Kind::Unchanged : Kind::Appended;
    return {kind, std::move(added), std::move(text)};
}

} // namespace ltkw
