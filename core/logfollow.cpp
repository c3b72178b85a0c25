#include "core/logfollow.h"

#include "core/logdecoder.h"
#include "core/logfile.h"
#include "core/logslice.h"
#include "core/utf8.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace ltkw {

std::size_t LogFileBytes::size() const { return file_.size(); }
std::size_t LogFileBytes::capacity() const { return file_.capacity(); }
std::string LogFileBytes::bytesFrom(std::size_t offset, std::size_t count) {
    return file_.bytesFrom(offset, count);
}

LogFollower::LogFollower(FollowedBytes &file, std::size_t bytes, LogExaminer examiner,
                         bool endedAtZeroByte, const LogFacts &shownAs)
    : examiner_(std::move(examiner)), encoding_(shownAs.encoding),
      holdsLineSeparator_(shownAs.holdsLineSeparator), bytes_(bytes), ended_(endedAtZeroByte),
      lastBytes_(lastBytes(file, bytes)), firstBytes_(firstBytes(file, bytes)) {}

std::string LogFollower::firstBytes(FollowedBytes &file, std::size_t end) {
    return file.bytesFrom(0, std::min(end, kFirstBlock));
}

std::string LogFollower::lastBytes(FollowedBytes &file, std::size_t end) {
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

LogChange LogFollower::follow(FollowedBytes &now) {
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

namespace {

std::int64_t nanoseconds(std::int64_t seconds, std::int64_t nanoseconds) {
    return seconds * 1'000'000'000 + nanoseconds;
}

} // namespace

FileStamp stampOf(const std::string &path) {
    // Asked of the server, not of the attributes a network file system keeps for half a minute
    // and more (NFS's for folders); a local file system answers as a plain stat.
    struct statx st {};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &st) != 0)
        return {};
    return {true,
            (static_cast<std::uint64_t>(st.stx_dev_major) << 32) | st.stx_dev_minor,
            static_cast<std::uint64_t>(st.stx_ino),
            static_cast<std::int64_t>(st.stx_size),
            nanoseconds(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec),
            nanoseconds(st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec)};
}

std::int64_t wallClockNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now.tv_sec, now.tv_nsec);
}

bool pollSeesChange(const FileStamp &before, std::int64_t takenNs, const FileStamp &now) {
    if (before != now)
        return true;
    // A clock far off the file server's says nothing either way; the stamp is trusted then.
    const std::int64_t age = takenNs - before.modifiedNs;
    return before.exists && age > -kCoarsestTimeTickNs && age < kCoarsestTimeTickNs;
}

bool inotifyMissesRemoteWrites(std::uint64_t fileSystemType) {
    // Turned round as tail does: a file system is trusted to inotify only where it is known to
    // hold this machine's own disks or memory, so a network or FUSE file system that is new, or
    // not listed here, is polled rather than watched in vain. statfs's f_type of each, as the
    // kernel names them.
    static constexpr std::uint64_t kLocal[] = {
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // XFS
        0x9123683E, // btrfs
        0xF2F52010, // f2fs
        0x01021994, // tmpfs
        0x858458F6, // ramfs
        0x4D44,     // vfat, msdos
        0x2011BAB0, // exFAT
        0x5346544E, // ntfs3 (and the old ntfs)
        0x9660,     // ISO 9660
        0x15013346, // UDF
        0x794C7630, // overlay (of local layers, as containers build it)
        0x3153464A, // JFS
        0x52654973, // ReiserFS
        0x2FC12FC1, // ZFS
        0xCA451A4E, // bcachefs
        0x3434,     // NILFS2
        0x482B,     // HFS+
        0x4244,     // HFS
        0x73717368, // SquashFS
        0xE0F5E1E2, // EROFS
        0x9FA0,     // proc
        0x62656572, // sysfs
    };
    return std::find(std::begin(kLocal), std::end(kLocal), fileSystemType) == std::end(kLocal);
}

bool inotifyMissesRemoteWritesAt(const std::string &path) {
    struct statfs fs {};
    if (::statfs(path.c_str(), &fs) != 0)
        return false;
    // f_type is a signed word on some machines: a magic number with its top bit set comes out
    // negative, and is taken back to its 32 bits.
    return inotifyMissesRemoteWrites(static_cast<std::uint32_t>(fs.f_type));
}

} // namespace ltkw
