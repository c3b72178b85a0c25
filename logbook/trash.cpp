#include "logbook/trash.h"

#include "core/sharedfolder.h"
#include "platform/gio_calls.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

// What glib 2.74 answers g_file_trash, as seen on this system's file systems (code: message):
//   tmpfs, ramfs, proc ... (its "system" types), any user
//       NOT_SUPPORTED: Trashing on system internal mounts is not supported
//   another file system whose top the user may not write, with no .Trash there
//       NOT_SUPPORTED: Unable to find or create trash directory <top>/.Trash-<uid> to trash <file>
//   no file system top found
//       NOT_SUPPORTED: Unable to find toplevel directory to trash <file>
//   a name longer than 245 bytes (its info file's name would not fit)
//       FILENAME_TOO_LONG: Unable to create trashing info file for <file>: File name too long
//   a name of 239 to 245 bytes: trashed, with an EMPTY info file (glib writes it through a
//       temporary file whose name, 7 bytes longer, does not fit, and goes on): no file manager
//       can restore it, so such names are not given to GIO
//   the home trash cannot be made (a plain file in its place)
//       NOT_DIRECTORY: Unable to create trash directory <trash>: Not a directory
//   a sticky folder, another user's file
//       PERMISSION_DENIED: Unable to trash file <file>: Operation not permitted
//   a folder the user may not write
//       PERMISSION_DENIED: Unable to trash file <file>: Permission denied
//   a read-only file system with a trash of its own
//       READ_ONLY: Unable to create trashing info file for <file>: Read-only file system
//   a full file system with a trash of its own
//       NO_SPACE: Unable to create trashing info file for <file>: No space left on device
//   no home folder, any file
//       NOT_FOUND: Error trashing file <file>: No such file or directory
// Only NOT_SUPPORTED says that the file system has no trash; the messages are translated, so
// the code decides, and gives the reason where an errno fits it.

namespace ltkw::trash {
namespace {

using Fd = UniqueFd;

// The errno of a write that failed, also where it wrote nothing and said none.
int writeError() { return errno != 0 ? errno : ENOSPC; }

// Whether the file open at `fd` is still the one named `name` in `folder`: a job file locked by
// one deletion may have been taken from under its name by another meanwhile.
bool stillNamed(int fd, int folder, const std::string &name) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && held.st_nlink > 0 &&
           ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_ino == held.st_ino && named.st_dev == held.st_dev;
}

// A deletion into a trash at work, known to a later one by its job file in the trash's own
// folder (outside `files` and `info`, where no file manager looks): `.ltkw-<id>.job` names the
// info file it made, and `.ltkw-<id>.copy` is its copy while that is not complete. The job file
// is locked while the deletion runs; one that no one holds was left by a deletion that was
// stopped (a kill, a crash, a power cut), and the next deletion into that trash clears what it
// left: its copy, and its info file where no file came with it.
class TrashJobFile {
  public:
    explicit TrashJobFile(int trash) : trash_(trash) {
        for (int tries = 0; tries < 100 && fd_ < 0; ++tries) {
            name_ = freshName(".ltkw-");
            if (name_.empty() || !make())
                return;
        }
    }
    ~TrashJobFile() {
        if (fd_ < 0)
            return;
        // Gone while still locked: a later deletion never takes it for a stopped one.
        if (!leftForLater_)
            ::unlinkat(trash_, (name_ + ".job").c_str(), 0);
        ::close(fd_);
    }
    TrashJobFile(const TrashJobFile &) = delete;
    TrashJobFile &operator=(const TrashJobFile &) = delete;

    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    [[nodiscard]] std::string copyName() const { return name_ + ".copy"; }
    // Notes the info file made for the entry; 0 or the errno of the note.
    [[nodiscard]] int record(const std::string &infoName) const {
        if (::ftruncate(fd_, 0) != 0)
            return errno;
        if (::pwrite(fd_, infoName.data(), infoName.size(), 0) !=
                static_cast<ssize_t>(infoName.size()) ||
            ::fsync(fd_) != 0)
            return writeError();
        return 0;
    }
    // What it made could not all be cleared: the job file stays, for a later deletion to clear.
    void leaveForLater() { leftForLater_ = true; }

  private:
    // Makes the job file, locked before any other deletion can see it: made without a name and
    // named once locked where the file system can (a name made first could be locked by a
    // deletion clearing stopped jobs in between). False where it cannot be made at all.
    bool make() {
        const std::string job = name_ + ".job";
        const int unnamed = ::openat(trash_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (unnamed >= 0) {
            const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
            if (::flock(unnamed, LOCK_EX | LOCK_NB) == 0 &&
                ::linkat(AT_FDCWD, self.c_str(), trash_, job.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                fd_ = unnamed;
                return true;
            }
            const int error = errno;
            ::close(unnamed);
            if (error == EEXIST)
                return true; // the name is taken: another try
        }
        // A file system without unnamed files: named first, locked at once.
        fd_ =
            ::openat(trash_, job.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return errno == EEXIST;
        // Locked, and still the file under its name: a deletion clearing stopped jobs may have
        // taken it in between. Else another name is tried.
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd_, trash_, job)) {
            ::close(fd_);
            fd_ = -1;
        }
        return true;
    }

    int trash_;
    std::string name_;
    int fd_ = -1;
    bool leftForLater_ = false;
};

// What a deletion into the trash has made so far, removed again unless it is kept.
class UnfinishedEntry {
  public:
    UnfinishedEntry(int infoFolder, std::string infoName, int trash, TrashJobFile &job)
        : infoFolder_(infoFolder), info_(std::move(infoName)), trash_(trash), job_(job) {}
    ~UnfinishedEntry() { clear(); }
    UnfinishedEntry(const UnfinishedEntry &) = delete;
    UnfinishedEntry &operator=(const UnfinishedEntry &) = delete;

    // A copy being made in the trash's own folder, under the job's name.
    void copying() { copy_ = job_.copyName(); }
    // The copy is in `files` now: nothing of it is left to remove but its name there.
    void copiedIn(int filesFolder, std::string entry) {
        copy_.clear();
        filesFolder_ = filesFolder;
        entry_ = std::move(entry);
    }
    void keep() { kept_ = true; }
    // Removes what was made; where that fails, what is left and why (a later deletion tries
    // again: the job file stays).
    void clear() {
        if (kept_ || cleared_)
            return;
        cleared_ = true;
        const auto remove = [this](int folder, const std::string &name, const std::string &path) {
            if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT && left_.empty()) {
                left_ = path;
                leftError_ = errno;
            }
        };
        if (!copy_.empty())
            remove(trash_, copy_, copy_);
        if (!entry_.empty())
            remove(filesFolder_, entry_, "files/" + entry_);
        remove(infoFolder_, info_, "info/" + info_);
        if (!left_.empty())
            job_.leaveForLater();
    }
    [[nodiscard]] const std::string &left() const { return left_; }
    [[nodiscard]] int leftError() const { return leftError_; }

  private:
    int infoFolder_;
    std::string info_;
    int trash_;
    TrashJobFile &job_;
    int filesFolder_ = -1;
    std::string copy_;
    std::string entry_;
    bool kept_ = false;
    bool cleared_ = false;
    std::string left_;
    int leftError_ = 0;
};

Outcome noTrash(int error) {
    return {Outcome::Kind::NoTrash, Failure{Failure::Doing::FilingInTrash, error, {}, {}, {}}, {}};
}
Outcome refused(int error, Failure::Why why = Failure::Why::System) {
    return {Outcome::Kind::Refused, Failure{Failure::Doing::DeletingFile, error, why, {}, {}}, {}};
}
Outcome cancelled() { return {Outcome::Kind::Cancelled, Failure{}, {}}; }

bool writeAll(int fd, std::string_view bytes) {
    errno = 0;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The bytes a file takes on its disk: less than its size where it holds holes.
std::uint64_t allocated(const struct stat &st) {
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_blocks) * 512,
                                   static_cast<std::uint64_t>(st.st_size));
}

// How a copy into the trash ended: whole, stopped by `progress`, or failed, reading the log (the
// log may not be taken: deleting it fails) or writing the copy (the trash cannot take it).
struct Copied {
    bool stopped = false;
    std::optional<Outcome> failed;
};

// Copies the first `size` bytes of `from` to `to` at the same offsets, the holes left holes
// (a crashed game can leave a log of gigabytes that holds a few lines).
Copied copyData(int from, int to, off_t size, std::uint64_t total, const CopyProgress &progress) {
    std::vector<char> buffer(std::size_t{1} << 20);
    std::uint64_t copied = 0;
    bool holesKnown = true;
    off_t offset = 0;
    while (offset < size) {
        off_t data = offset;
        off_t end = size;
        if (holesKnown) {
            data = ::lseek(from, offset, SEEK_DATA);
            if (data < 0 && errno == ENXIO)
                break; // a hole to the end
            if (data < 0 && errno == EINVAL) {
                holesKnown = false; // a file system that cannot tell: all of it is data
                data = offset;
            } else if (data < 0 || (end = ::lseek(from, data, SEEK_HOLE)) < 0) {
                return {false, refused(errno)};
            }
            end = std::min(end, size);
        }
        for (off_t at = data; at < end;) {
            const auto want = static_cast<std::size_t>(
                std::min<off_t>(end - at, static_cast<off_t>(buffer.size())));
            const ssize_t n = ::pread(from, buffer.data(), want, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return {false, refused(errno)};
            if (n == 0) // it shrank: what is left is compared after the copy
                return {};
            for (ssize_t done = 0; done < n;) {
                errno = 0;
                const ssize_t w = ::pwrite(to, buffer.data() + done,
                                           static_cast<std::size_t>(n - done), at + done);
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    return {false, noTrash(writeError())};
                done += w;
            }
            at += n;
            copied += static_cast<std::uint64_t>(n);
            if (progress && !progress(std::min(copied, total), total))
                return {true, std::nullopt};
        }
        offset = end;
    }
    // The size, so that a hole at the end is kept as well.
    if (::ftruncate(to, size) != 0)
        return {false, noTrash(errno)};
    return {};
}

// A folder of a trash, made with its parents when missing (private, as a trash is), opened for
// the names made in it.
Fd trashFolder(const std::string &path) {
    if (g_mkdir_with_parents(path.c_str(), 0700) != 0)
        return Fd(-1);
    return Fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// A trash: the folder that holds `files` and `info`, and the file system's top that the
// info files' paths are relative to (empty: absolute, as in the home trash).
struct Place {
    std::string folder;
    std::string top;
};

Place homeTrash() {
    // The home trash as GIO knows it, so that both ways file into the same one.
    return {std::string(g_get_user_data_dir()) + "/Trash", {}};
}

bool onHomeFileSystem(const struct stat &file) {
    // GIO's rule: a file on the home folder's file system goes into the home trash.
    struct stat home {};
    return ::stat(g_get_home_dir(), &home) == 0 && home.st_dev == file.st_dev;
}

// Whether the home folder is missing: GIO then finds no trash for any file.
bool homeMissing() {
    struct stat home {};
    return ::stat(g_get_home_dir(), &home) != 0 && errno == ENOENT;
}

// Why the home trash cannot take a file (its folders cannot be made or written), else 0.
int homeTrashUnusable() {
    const Place home = homeTrash();
    for (const char *folder : {"/files", "/info"}) {
        const std::string path = home.folder + folder;
        const Fd opened = trashFolder(path);
        if (!opened.valid())
            return errno;
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
            return errno;
    }
    return 0;
}

std::string folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

// The trash at the top of the file's own file system, by the freedesktop rules: `.Trash/<uid>`
// where the administrator made a sticky `.Trash` there, else `.Trash-<uid>`. 0, or why none.
int topTrash(const char *path, const struct stat &file, Place &place) {
    g_autofree char *real = ::realpath(folderOf(path).c_str(), nullptr);
    if (real == nullptr)
        return errno;
    std::string top(real);
    while (top != "/") {
        const std::string parent = folderOf(top);
        struct stat st {};
        if (::stat(parent.c_str(), &st) != 0 || st.st_dev != file.st_dev)
            break;
        top = parent;
    }
    const std::string base = top == "/" ? std::string() : top;
    const uid_t me = ::geteuid();
    const auto mine = [me](const std::string &folder) {
        struct stat st {};
        return (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) &&
               ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == me;
    };
    struct stat shared {};
    const std::string sharedTrash = base + "/.Trash";
    if (::lstat(sharedTrash.c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) != 0 && mine(sharedTrash + "/" + std::to_string(me))) {
        place = {sharedTrash + "/" + std::to_string(me), top};
        return 0;
    }
    const std::string own = base + "/.Trash-" + std::to_string(me);
    if (!mine(own))
        return errno != 0 ? errno : EPERM;
    place = {own, top};
    return 0;
}

// The `.trashinfo` of a file: its path (absolute, or relative to the trash's file system top),
// percent-encoded byte by byte (a name need not be valid UTF-8), and the local time of the
// deletion.
std::string trashInfo(const char *path, const std::string &top) {
    g_autofree gchar *absolute = g_canonicalize_filename(path, nullptr);
    std::string_view shown(absolute);
    if (!top.empty() && top != "/" && shown.size() > top.size() && shown.starts_with(top) &&
        shown[top.size()] == '/')
        shown.remove_prefix(top.size() + 1);
    g_autofree gchar *encoded = g_uri_escape_string(std::string(shown).c_str(), "/", FALSE);
    std::array<char, 32> date{};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(date.data(), date.size(), "%Y-%m-%dT%H:%M:%S", &local);
    return std::string("[Trash Info]\nPath=") + encoded + "\nDeletionDate=" + date.data() + "\n";
}

// Renames without replacing what is there (another file under that name in the trash).
int renameNoReplace(int fromFolder, const std::string &from, int toFolder, const std::string &to) {
    if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // A file system without the flag: the name is taken unless it is free now.
    struct stat st {};
    if (::fstatat(toFolder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0 ? 0 : errno;
}

// Whether two looks at a file see the same file, unwritten between them.
bool sameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Whether `path` still names the file (or link) that `before` describes, unwritten since.
bool unchangedAt(const char *path, const struct stat &before) {
    struct stat now {};
    return ::lstat(path, &now) == 0 && sameFile(now, before);
}

// A link filed on another file system: a link to the same place, made in `files` as `entry`,
// and the log's link removed once it is there. What it points at stays where it is.
Outcome linkIn(int files, int info, const std::string &entry, UnfinishedEntry &made,
               const char *path, const struct stat &before, bool &entryTaken) {
    std::array<char, PATH_MAX + 1> target{}; // a link holds less than PATH_MAX bytes
    const ssize_t length = ::readlink(path, target.data(), PATH_MAX);
    if (length < 0 || length >= PATH_MAX)
        return refused(length < 0 ? errno : ENAMETOOLONG);
    target[static_cast<std::size_t>(length)] = '\0';
    if (::symlinkat(target.data(), files, entry.c_str()) != 0) {
        if (errno == EEXIST) {
            entryTaken = true;
            return {};
        }
        return noTrash(errno);
    }
    made.copiedIn(files, entry);
    if (::fsync(files) != 0 || ::fsync(info) != 0)
        return noTrash(errno);
    // The same link still, not one put in its place meanwhile.
    if (!unchangedAt(path, before))
        return refused(EBUSY, Failure::Why::GameWriting);
    if (::unlink(path) != 0)
        return refused(errno);
    made.keep();
    return {};
}

// Copies the file into `files` as `entry`, whose info file `made` holds, and removes it once
// the copy is complete and synced. `entryTaken` where that name is taken after all.
Outcome copyIn(int trash, const std::string &copyName, int files, int info,
               const std::string &entry, UnfinishedEntry &made, const char *path,
               const struct stat &before, const CopyProgress &progress, bool &entryTaken) {
    if (const int error = folderRefuses(path, before); error != 0)
        return refused(error);
    if (S_ISLNK(before.st_mode))
        return linkIn(files, info, entry, made, path, before, entryTaken);
    const Fd source(::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!source.valid() || ::fstat(source.get(), &st) != 0)
        return refused(errno);
    if (st.st_dev != before.st_dev || st.st_ino != before.st_ino)
        return refused(ESTALE); // another file under its name since it was asked about
    // Room for it, as it lies on its disk, before a byte is copied.
    struct statvfs room {};
    const std::uint64_t needed = allocated(st);
    if (::fstatvfs(files, &room) == 0 &&
        static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize < needed + 65536)
        return noTrash(ENOSPC);
    // Copied under a name no file manager shows, and into `files` once complete: a copy
    // stopped half way never looks like the log.
    Fd copy(::openat(trash, copyName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     0600));
    if (!copy.valid())
        return noTrash(errno);
    made.copying();
    const Copied copied = copyData(source.get(), copy.get(), st.st_size, needed, progress);
    if (copied.stopped)
        return cancelled();
    if (copied.failed)
        return *copied.failed;
    struct stat sourceAfter {};
    if (::fstat(source.get(), &sourceAfter) != 0)
        return refused(errno);
    // The log as restored: its permissions and times.
    const std::array<timespec, 2> times{st.st_atim, st.st_mtim};
    if (::fchmod(copy.get(), st.st_mode & 0777) != 0 || ::futimens(copy.get(), times.data()) != 0 ||
        ::fsync(copy.get()) != 0 || !copy.close())
        return noTrash(errno);
    // A log that grew, shrank or was written while it was copied is not what the copy holds.
    if (!sameFile(sourceAfter, st))
        return refused(EBUSY, Failure::Why::GameWriting);
    // A Cancel pressed while the copy was synced still keeps the log.
    if (progress && !progress(needed, needed))
        return cancelled();
    if (const int moved = renameNoReplace(trash, copyName, files, entry); moved != 0) {
        if (moved == EEXIST) {
            entryTaken = true; // a file left without its info: not ours to replace
            return {};
        }
        return noTrash(moved);
    }
    made.copiedIn(files, entry);
    if (::fsync(files) != 0 || ::fsync(info) != 0)
        return noTrash(errno);
    // Asked once more just before it goes, as the syncs take a while: the log the copy holds,
    // unwritten since, under its name (the game may have written it, or put a new one there).
    struct stat now {};
    if (::fstat(source.get(), &now) != 0 || !sameFile(now, st) || !unchangedAt(path, st))
        return refused(EBUSY, Failure::Why::GameWriting);
    if (::unlink(path) != 0)
        return refused(errno);
    made.keep();
    return {};
}

// Clears what deletions into the trash `trash` left when they were stopped: each job file that
// no running deletion holds, its copy, and its info file where its entry never came into `files`.
// Nothing else in the trash is touched.
void clearInterrupted(int trash, int files, int info) {
    const int listed = ::openat(trash, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::fdopendir(listed), &::closedir);
    if (!dir) {
        ::close(listed);
        return;
    }
    std::vector<std::string> jobs;
    while (const dirent *e = ::readdir(dir.get())) {
        const std::string_view name(e->d_name);
        if (name.starts_with(".ltkw-") && name.ends_with(".job"))
            jobs.emplace_back(name);
    }
    for (const std::string &job : jobs) {
        // Open for writing: NFS takes an exclusive lock as a write lock.
        const Fd fd(::openat(trash, job.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // a deletion at work
        // Locked here, but only a job file still under its name is one that was stopped: one
        // that its deletion removed as it ended is not.
        if (!stillNamed(fd.get(), trash, job))
            continue;
        std::array<char, NAME_MAX + 1> infoName{};
        const ssize_t n = ::pread(fd.get(), infoName.data(), NAME_MAX, 0);
        const std::string_view made(infoName.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
        constexpr std::string_view kSuffix = ".trashinfo";
        if (made.size() > kSuffix.size() && made.ends_with(kSuffix) &&
            made.find('/') == std::string_view::npos) {
            const std::string entry(made.substr(0, made.size() - kSuffix.size()));
            struct stat st {};
            if (::fstatat(files, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
                ::unlinkat(info, std::string(made).c_str(), 0);
        }
        const std::string base = job.substr(0, job.size() - 4);
        ::unlinkat(trash, (base + ".copy").c_str(), 0);
        ::unlinkat(trash, job.c_str(), 0);
    }
}

// Files the file into the trash at `place`: its info file first and exclusively (it reserves
// the name in `files` as well), then the file moved in, or copied where the trash lies on
// another file system.
Outcome fileInto(const Place &place, const char *path, const struct stat &before,
                 const CopyProgress &progress) {
    const Fd files = trashFolder(place.folder + "/files");
    if (!files.valid())
        return noTrash(errno);
    const Fd info = trashFolder(place.folder + "/info");
    if (!info.valid())
        return noTrash(errno);
    // The home trash may be the user's own link to another disk; a disk's own trash, checked as
    // it was found, is taken as it is.
    const Fd trash(::open(place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC |
                                                    (place.top.empty() ? 0 : O_NOFOLLOW)));
    if (!trash.valid())
        return noTrash(errno);
    clearInterrupted(trash.get(), files.get(), info.get());
    TrashJobFile job(trash.get());
    if (!job.valid())
        return noTrash(errno);
    std::string_view name(path);
    name.remove_prefix(name.rfind('/') + 1); // npos + 1 is 0: a name without a folder
    const std::string infoText = trashInfo(path, place.top);
    for (int n = 1; n < 10000; ++n) {
        const std::string entry = entryName(name, n);
        const std::string infoName = entry + ".trashinfo";
        Fd infoFile(
            ::openat(info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!infoFile.valid() && errno == EEXIST)
            continue;
        if (!infoFile.valid())
            return noTrash(errno);
        UnfinishedEntry made(info.get(), infoName, trash.get(), job);
        if (const int error = job.record(infoName); error != 0)
            return noTrash(error);
        if (!writeAll(infoFile.get(), infoText))
            return noTrash(writeError());
        if (::fsync(infoFile.get()) != 0 || !infoFile.close())
            return noTrash(errno);
        const int moved = renameNoReplace(AT_FDCWD, path, files.get(), entry);
        if (moved == 0) {
            made.keep();
            ::fsync(files.get()); // in the trash whatever this says
            Outcome trashed;
            trashed.into = place.folder;
            return trashed;
        }
        if (moved == EEXIST)
            continue;
        if (moved != EXDEV)
            return refused(moved);
        bool entryTaken = false;
        Outcome copied = copyIn(trash.get(), job.copyName(), files.get(), info.get(), entry, made,
                                path, before, progress, entryTaken);
        if (copied.kind == Outcome::Kind::Cancelled) {
            made.clear();
            if (!made.left().empty())
                copied.failure = Failure{Failure::Doing::ClearingTrash,
                                         made.leftError(),
                                         {},
                                         place.folder + "/" + made.left(),
                                         {}};
        }
        if (!entryTaken) {
            if (copied.kind == Outcome::Kind::Trashed)
                copied.into = place.folder + " (a copy)";
            return copied;
        }
    }
    return noTrash(EEXIST);
}

// Whether GIO finds a trash that may take the file (its own file system's, the home trash on
// the home's), without making one.
bool gioCanTrash(const char *path) {
    const gio::Calls *g = gio::calls();
    if (g == nullptr)
        return false;
    const gio::Owned<GFile> file(g->vfsGetFileForPath(g->vfsGetLocal(), path));
    const gio::Owned<GFileInfo> info(g->fileQueryInfo(file.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH,
                                                      G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr,
                                                      nullptr));
    return info != nullptr &&
           g->fileInfoGetAttributeBoolean(info.get(), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH) != FALSE;
}

// A file whose name GIO cannot file, into the trash that GIO would choose: the home trash on
// the home's file system, its file system's own where GIO finds one, else a copy in the home
// trash.
Outcome fileLongName(const char *path, const struct stat &before, const CopyProgress &progress) {
    if (!onHomeFileSystem(before) && gioCanTrash(path)) {
        Place place;
        if (topTrash(path, before, place) == 0)
            return fileInto(place, path, before, progress);
    }
    return fileInto(homeTrash(), path, before, progress);
}

} // namespace

std::string entryName(std::string_view name, int n, std::size_t longest) {
    const std::string number = n == 1 ? std::string() : "." + std::to_string(n);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        dot = name.size();
    std::string_view stem = name.substr(0, dot);
    std::string_view extension = name.substr(dot);
    if (stem.size() + number.size() + extension.size() <= longest)
        return std::string(stem) + number + std::string(extension);
    if (number.size() + extension.size() >= longest) { // no extension worth the name
        stem = name;
        extension = {};
    }
    std::size_t kept = std::min(stem.size(), longest - number.size() - extension.size());
    // Not through a character: UTF-8's continuation bytes are 10xxxxxx.
    if (g_utf8_validate(stem.data(), static_cast<gssize>(stem.size()), nullptr) != FALSE)
        while (kept > 0 && (static_cast<unsigned char>(stem[kept]) & 0xC0) == 0x80)
            --kept;
    return std::string(stem.substr(0, kept)) + number + std::string(extension);
}

GioAnswer readGioAnswer(int code) {
    switch (code) {
    case G_IO_ERROR_NOT_SUPPORTED:
        return GioAnswer::NoOwnTrash;
    case G_IO_ERROR_FILENAME_TOO_LONG:
        return GioAnswer::NameTooLong;
    case G_IO_ERROR_NO_SPACE:
        return GioAnswer::NoRoom;
    default:
        return GioAnswer::Other;
    }
}

int errnoOfGioCode(int code) {
    // The errno that GIO's g_io_error_from_errno turns into each code; where several do (EPERM
    // and EACCES both give PERMISSION_DENIED), the commoner.
    switch (code) {
    case G_IO_ERROR_NOT_FOUND:
        return ENOENT;
    case G_IO_ERROR_EXISTS:
        return EEXIST;
    case G_IO_ERROR_IS_DIRECTORY:
        return EISDIR;
    case G_IO_ERROR_NOT_DIRECTORY:
        return ENOTDIR;
    case G_IO_ERROR_NOT_EMPTY:
        return ENOTEMPTY;
    case G_IO_ERROR_FILENAME_TOO_LONG:
        return ENAMETOOLONG;
    case G_IO_ERROR_INVALID_FILENAME:
        return EINVAL;
    case G_IO_ERROR_TOO_MANY_LINKS:
        return ELOOP;
    case G_IO_ERROR_NO_SPACE:
        return ENOSPC;
    case G_IO_ERROR_PERMISSION_DENIED:
        return EACCES;
    case G_IO_ERROR_NOT_SUPPORTED:
        return ENOTSUP;
    case G_IO_ERROR_READ_ONLY:
        return EROFS;
    case G_IO_ERROR_BUSY:
        return EBUSY;
    case G_IO_ERROR_TIMED_OUT:
        return ETIMEDOUT;
    case G_IO_ERROR_WOULD_BLOCK:
        return EAGAIN;
    case G_IO_ERROR_MESSAGE_TOO_LARGE:
        return EMSGSIZE;
    default:
        return 0;
    }
}

void clearInterruptedJobs() {
    const Fd trash(::open(homeTrash().folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!trash.valid())
        return; // no home trash yet: nothing left in it
    const Fd files(::openat(trash.get(), "files", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const Fd info(::openat(trash.get(), "info", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (files.valid() && info.valid())
        clearInterrupted(trash.get(), files.get(), info.get());
}

int folderRefuses(const char *path, const struct stat &file) {
    const std::string folder = folderOf(path);
    struct stat st {};
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 ||
        ::stat(folder.c_str(), &st) != 0)
        return errno;
    return stickyLets(st, file.st_uid, ::geteuid()) ? 0 : EPERM;
}

Outcome moveToTrash(const char *path, const struct stat &before, const CopyProgress &progress) {
    std::string_view name(path);
    name.remove_prefix(name.rfind('/') + 1);
    if (name.size() > kGioLongestName)
        return fileLongName(path, before, progress);
    // A log its folder does not let go is refused before GIO is asked: GIO would write its info
    // file first and take it away again, and glib 2.74 leaks on that path.
    if (const int refuses = folderRefuses(path, before); refuses != 0)
        return refused(refuses);
    // Without GIO the viewer files the log itself, into the home trash.
    const gio::Calls *g = gio::calls();
    if (g == nullptr)
        return fileInto(homeTrash(), path, before, progress);
    // The local file system directly: no modules loaded, no session bus asked.
    const gio::Owned<GFile> file(g->vfsGetFileForPath(g->vfsGetLocal(), path));
    g_autoptr(GError) error = nullptr;
    if (g->fileTrash(file.get(), nullptr, &error) != FALSE) {
        Outcome trashed;
        trashed.into = "its own file system's trash, through GIO";
        return trashed;
    }
    const int code = error->domain == g->ioErrorQuark() ? error->code : G_IO_ERROR_FAILED;
    switch (readGioAnswer(code)) {
    case GioAnswer::NoOwnTrash:
        return fileInto(homeTrash(), path, before, progress);
    case GioAnswer::NameTooLong:
        return fileLongName(path, before, progress);
    case GioAnswer::NoRoom:
        return noTrash(ENOSPC);
    case GioAnswer::Other:
        break;
    }
    // Without a home folder GIO reports the log as not found. The home trash lies in the data
    // folder, which may be elsewhere and still be there, or be made.
    if (homeMissing())
        return fileInto(homeTrash(), path, before, progress);
    // GIO makes the home trash before it moves a file of the home's file system into it: one
    // that cannot be made or written is no trash.
    if (onHomeFileSystem(before))
        if (const int why = homeTrashUnusable(); why != 0)
            return noTrash(why);
    // By its code, never its words, which are translated: GIO's words only where no errno fits.
    const int why = errnoOfGioCode(code);
    Outcome outcome = refused(why);
    outcome.failure.words = error->message;
    return outcome;
}

} // namespace ltkw::trash
