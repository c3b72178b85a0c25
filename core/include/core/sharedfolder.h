#pragma once
// Names in a folder that other users may write to. In a sticky folder that every user may
// write to (as /tmp, or a shared log folder), a link is followed only where the link belongs to
// the one who follows it or to the folder's owner: the kernel's protected_symlinks rule, applied
// here whatever the system's own setting, to every link met on a path. Everything is done from
// descriptors of folders, so that a name swapped between a check and its use is never followed.

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace ltkw {

// Whether `follower` may follow a link owned by `linkOwner` that lies in `folder`.
[[nodiscard]] bool mayFollowLink(const struct stat &folder, uid_t linkOwner, uid_t follower);

// Whether a sticky `folder` lets `user` remove or replace a name owned by `owner` in it (the
// kernel's rule for sticky folders: the name's owner, the folder's owner, or root).
[[nodiscard]] bool stickyLets(const struct stat &folder, uid_t owner, uid_t user);

// An open file descriptor, closed with its owner.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd &&other) noexcept : fd_(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    // Closes it now: a close that fails can lose written bytes on some file systems (NFS), so
    // it counts.
    [[nodiscard]] bool close() {
        const int fd = release();
        return fd < 0 || ::close(fd) == 0;
    }
    [[nodiscard]] int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset();

  private:
    int fd_ = -1;
};

// Where a path leads: the folder its last part lies in (open) and that part's name there, which
// is no link the rule lets this user follow (a link that is not there, or is someone else's,
// stays the last part itself).
struct PlacedName {
    UniqueFd folder;
    std::string name;
    int error = 0;             // 0, or why the path leads nowhere (an errno)
    bool foreignLink = false;  // with EACCES: a link on the way that the rule does not follow
    struct stat folderInfo {}; // the folder's own stat
};

// Which links a path may follow. Reading follows the kernel's rule. Writing follows only links
// that this user or root made, in a folder of this user's or root's: no other user could have
// aimed them, or put them there (a pupil's own folder in the shared log folder, where the
// kernel's rule follows the pupil's links, would else steer a save into the teacher's files).
enum class Trust { Reading, Writing };

// Whether a link owned by `linkOwner`, lying in `folder`, is followed for `trust`.
[[nodiscard]] bool mayFollowLink(const struct stat &folder, uid_t linkOwner, uid_t follower,
                                 Trust trust);

// Resolves `path` (relative to the working folder unless it starts with '/'), following links as
// `trust` allows, at most 40 of them. With `followLast` false, a link at the last part is left
// as it is (for a name that is moved or removed, not opened).
[[nodiscard]] PlacedName placeName(std::string_view path, bool followLast = true,
                                   Trust trust = Trust::Reading);

// `prefix` followed by 8 random letters and digits, for a name no other user can guess beforehand
// (a file made with O_EXCL under it); empty where the system gives no random bytes.
[[nodiscard]] std::string freshName(std::string_view prefix);

// Opens a file for reading as placeName leads to it, never through a link the rule refuses, and
// without waiting for a FIFO or device. Returns the descriptor, or -1 with errno set (EACCES with
// `foreignLink` where the rule refused a link).
[[nodiscard]] int openForReading(std::string_view path, bool *foreignLink = nullptr);

} // namespace ltkw
