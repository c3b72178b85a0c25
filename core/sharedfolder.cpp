/*
 * Walks a path one part at a time instead of leaving it to the kernel, so that each symbolic link
 * met is judged by its owner and its folder's before it is followed. placeName keeps a descriptor
 * on the folder reached and ends with that folder and a last name; openForReading opens the name
 * relative to that descriptor, so a later rename of a parent cannot redirect it. Errors travel as
 * errno values in PlacedName and go back into errno at the end.
 */
#include "core/sharedfolder.h"

#include <array>
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace ltkw {

// Both bits are needed to count as shared: with mode 1777 the owners are compared, with 0755 or
// 0777 every link passes.
bool mayFollowLink(const struct stat &folder, uid_t linkOwner, uid_t follower) {
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || linkOwner == follower || linkOwner == folder.st_uid;
}

// Only the sticky rule is answered here; the folder's write permission is not looked at.
bool stickyLets(const struct stat &folder, uid_t owner, uid_t user) {
    return (folder.st_mode & S_ISVTX) == 0 || user == 0 || owner == user || folder.st_uid == user;
}

// For any trust but Reading, ownership counts in unshared folders too: follower 1000 with its own
// link in a folder of user 1001 passes for Reading and is refused otherwise.
bool mayFollowLink(const struct stat &folder, uid_t linkOwner, uid_t follower, Trust trust) {
    if (!mayFollowLink(folder, linkOwner, follower))
        return false;
    const auto trusted = [follower](uid_t owner) { return owner == follower || owner == 0; };
    return trust == Trust::Reading || (trusted(linkOwner) && trusted(folder.st_uid));
}

void UniqueFd::reset() {
    if (fd_ >= 0)
        ::close(fd_);
    // A second reset must not close the number again, since the system may have given it to
    // another file by then.
    fd_ = -1;
}

namespace {

constexpr int kMostLinks = 40; // the kernel's own limit

// The parts of a path, in order; empty parts and "." left out.
void pushParts(std::string_view path, std::deque<std::string> &parts) {
    // Gathered apart and inserted in front, so a link's target is walked before what followed the
    // link: "x//./y" put before "b" gives x, y, b. A ".." stays, because its meaning depends on
    // the folder reached.
    std::deque<std::string> mine;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty() && part != ".")
            mine.emplace_back(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    parts.insert(parts.begin(), mine.begin(), mine.end());
}

UniqueFd openFolderAt(int at, const char *name) {
    return UniqueFd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

PlacedName failed(int error, bool foreignLink = false) {
    PlacedName placed;
    placed.error = error;
    placed.foreignLink = foreignLink;
    return placed;
}

} // namespace

PlacedName placeName(std::string_view path, bool followLast, Trust trust) {
    if (path.empty())
        return failed(ENOENT);
    const uid_t me = ::geteuid();
    UniqueFd folder = openFolderAt(AT_FDCWD, path.front() == '/' ? "/" : ".");
    if (!folder.valid())
        return failed(errno);
    std::deque<std::string> parts;
    pushParts(path, parts);
    // A path that ends in a folder ("/", "a/.") names that folder itself.
    bool lastIsFolder = path.back() == '/';
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        struct stat st {};
        if (::fstatat(folder.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // A missing last name is a success, so that callers can create it; a missing middle
            // part, or "new/", fails with ENOENT.
            if (last && errno == ENOENT && !lastIsFolder) {
                parts.push_front(part); // a new name in the folder reached
                break;
            }
            return failed(errno);
        }
        if (S_ISLNK(st.st_mode) && (!last || followLast)) {
            struct stat here {};
            // Taken from the held descriptor, so mode and owner belong to the very folder the link
            // was found in.
            if (::fstat(folder.get(), &here) != 0)
                return failed(errno);
            if (!mayFollowLink(here, st.st_uid, me, trust)) {
                if (last) { // the link itself is what the path names: its user says why not
                    parts.push_front(part);
                    break;
                }
                return failed(EACCES, true);
            }
            // Counted over the whole walk, links inside targets included, so a cycle ends at the
            // 41st link.
            if (++links > kMostLinks)
                return failed(ELOOP);
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(folder.get(), part.c_str(), target, sizeof target);
            if (n < 0)
                return failed(errno);
            // readlinkat cuts a long target silently, so a full buffer counts as too long.
            // Refusing an empty target also keeps front() and back() below valid.
            if (n == 0 || static_cast<std::size_t>(n) >= sizeof target)
                return failed(n == 0 ? ENOENT : ENAMETOOLONG);
            const std::string_view to(target, static_cast<std::size_t>(n));
            if (last)
                lastIsFolder = to.back() == '/';
            // A relative target goes on from the folder holding the link.
            if (to.front() == '/') {
                folder = openFolderAt(AT_FDCWD, "/");
                if (!folder.valid())
                    return failed(errno);
            }
            pushParts(to, parts);
            if (parts.empty()) { // a link to "/" or "."
                parts.emplace_back(".");
                lastIsFolder = true;
            }
            continue;
        }
        // "a/b" ends as folder a with name "b", while "a/b/" enters b and ends with name ".".
        if (last && !(S_ISDIR(st.st_mode) && lastIsFolder) && part != "..") {
            parts.push_front(part);
            break;
        }
        if (!S_ISDIR(st.st_mode))
            return failed(ENOTDIR);
        // O_NOFOLLOW: a folder swapped for a link since it was looked at is not entered.
        UniqueFd next = openFolderAt(folder.get(), part.c_str());
        if (!next.valid())
            return failed(errno);
        folder = std::move(next);
        if (last) {
            parts.emplace_back(".");
            break;
        }
    }
    PlacedName placed;
    if (::fstat(folder.get(), &placed.folderInfo) != 0)
        return failed(errno);
    placed.folder = std::move(folder);
    // Nothing is left over when the path was only slashes and dots, as with "/".
    placed.name = parts.empty() ? std::string(".") : std::move(parts.front());
    return placed;
}

// Returns an empty string when no random bytes come. Byte 200 gives 200 % 36 = 20, the letter u.
// Whether the name is already taken is not checked.
std::string freshName(std::string_view prefix) {
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 8> random{};
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size()))
        return {};
    std::string name(prefix);
    for (const unsigned char r : random)
        name += kLetters[r % kLetters.size()];
    return name;
}

int openForReading(std::string_view path, bool *foreignLink) {
    if (foreignLink != nullptr)
        *foreignLink = false;
    // A name swapped for a link between its placing and its opening is placed again.
    for (int tries = 0; tries < 4; ++tries) {
        const PlacedName placed = placeName(path);
        if (placed.error != 0) {
            if (foreignLink != nullptr)
                *foreignLink = placed.foreignLink;
            errno = placed.error;
            return -1;
        }
        // O_NONBLOCK: a FIFO or device named like a log must fail at once, not wait for a writer.
        const int fd = ::openat(placed.folder.get(), placed.name.c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        // ELOOP is how O_NOFOLLOW reports a link at the last part; any other failure is final.
        if (fd >= 0 || errno != ELOOP)
            return fd;
        // A link left at the last part: another user's, or one made since it was placed.
        struct stat st {};
        // A link that may not be followed ends the search with EACCES; one that may, or a name
        // changed again meanwhile, goes round once more.
        if (::fstatat(placed.folder.get(), placed.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode) && !mayFollowLink(placed.folderInfo, st.st_uid, ::geteuid())) {
            if (foreignLink != nullptr)
                *foreignLink = true;
            errno = EACCES;
            return -1;
        }
    }
    errno = ELOOP;
    return -1;
}

} // namespace ltkw
