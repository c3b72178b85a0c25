#include "core/filestamp.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace ltkw {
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
    // A file system that cannot be told is polled, as tail does: a change inotify missed is the
    // worse fault.
    if (::statfs(path.c_str(), &fs) != 0)
        return true;
    // f_type is a signed word on some machines: a magic number with its top bit set comes out
    // negative, and is taken back to its 32 bits.
    return inotifyMissesRemoteWrites(static_cast<std::uint32_t>(fs.f_type));
}

} // namespace ltkw
