#pragma once
// What a watch that polls compares, and whether it must poll: where a folder lies on a file
// system whose remote writes inotify cannot see, the watch compares stamps of the folder and the
// log, taken a moment apart.

#include <cstdint>
#include <string>

namespace ltkw {

// What a poll compares: a file's or a folder's identity, size and times.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; // since the epoch
    std::int64_t changedNs = 0;  // the inode's change time

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of `path` (following links); one that does not exist where it cannot be read.
[[nodiscard]] FileStamp stampOf(const std::string &path);
// The wall clock, in the stamps' terms.
[[nodiscard]] std::int64_t wallClockNs();

// File systems keep times as coarse as two seconds (FAT, some SMB servers): a change within the
// tick of the last poll's stamp leaves the stamp as it was. Such a stamp is not trusted.
inline constexpr std::int64_t kCoarsestTimeTickNs = 2'000'000'000;

// Whether what `before` stamped, taken at wall clock `takenNs`, may have changed by the time
// `now` was taken: the stamps differ, or `before` was taken within the coarsest tick of its
// modification time, where another change could leave the same stamp.
[[nodiscard]] bool pollSeesChange(const FileStamp &before, std::int64_t takenNs,
                                  const FileStamp &now);

// Whether writes made on another machine to a file system of this type (statfs's f_type) may go
// unseen by inotify: any type not known to be local (network and cluster file systems, FUSE,
// whose daemon may serve another machine's files, and any type this list does not know).
[[nodiscard]] bool inotifyMissesRemoteWrites(std::uint64_t fileSystemType);
// The same for the file system that `path` lies on; true where it cannot be told.
[[nodiscard]] bool inotifyMissesRemoteWritesAt(const std::string &path);

} // namespace ltkw
