#include "logbook/log_files.h"

#include "core/filename.h"
#include "core/sharedfolder.h"
#include "logbook/failure_text.h"
#include "logbook/trash.h"
#include "platform/error_report.h"
#include "platform/logging.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ltkw {
namespace {

bool hasLogExtension(const char *name) {
    const std::size_t n = std::strlen(name);
    return n >= 4 && strncasecmp(name + n - 4, ".log", 4) == 0;
}

// Whether a name that may be a link is listed: a regular file, a link that leads to one, or a
// link the shared folder's rule does not follow. That one is listed by its name alone, and
// opening it says why it is not shown: what it points to is not looked at.
bool listedLink(const QByteArray &folder, int dirFd, const char *name) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISLNK(st.st_mode))
        return S_ISREG(st.st_mode);
    const PlacedName placed = placeName(std::string(folder.constData()) + "/" + name);
    if (placed.error != 0)
        return placed.foreignLink;
    if (::fstatat(placed.folder.get(), placed.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode); // a link left here is another user's
}

} // namespace

QString displayPath(const QByteArray &path) {
    return QString::fromStdU16String(
        fileNameText(std::string_view(path.constData(), static_cast<std::size_t>(path.size()))));
}

LtkwError folderError(Failure::Doing doing, const QByteArray &folder, int error) {
    return LtkwError(failureText(Failure{doing, error, {}, folder.toStdString(), {}}));
}

void forEachLogName(const QByteArray &folder, const std::function<void(std::string_view)> &found) {
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.constData()), &::closedir);
    if (!dir)
        throw folderError(Failure::Doing::ReadingFolder, folder, errno);
    const int dirFd = ::dirfd(dir.get());
    for (;;) {
        errno = 0; // readdir says "no more" and "failed" alike, but for errno
        const dirent *entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0)
                throw folderError(Failure::Doing::ReadingFolder, folder, errno);
            break;
        }
        const char *name = entry->d_name;
        if (name[0] == '.' || !hasLogExtension(name))
            continue;
        if (entry->d_type != DT_REG) {
            // A link counts by what it points to; a folder, FIFO or socket never counts.
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
                continue;
            if (!listedLink(folder, dirFd, name))
                continue; // a dangling link, a folder, a FIFO...
        }
        found(std::string_view(name));
    }
}

std::vector<LogEntry> listLogs(const QByteArray &folder) {
    std::vector<LogEntry> entries;
    forEachLogName(folder, [&](std::string_view name) {
        const QByteArray raw(name.data(), static_cast<qsizetype>(name.size()));
        entries.push_back({raw, displayPath(raw)});
    });
    std::sort(entries.begin(), entries.end(), listedBefore);
    return entries;
}

bool listedBefore(const LogEntry &a, const LogEntry &b) {
    const int byName = QString::compare(a.shownName, b.shownName, Qt::CaseInsensitive);
    return byName != 0 ? byName < 0 : a.name < b.name;
}

namespace {

// Whether the disk refused a name for characters that sticks refuse: each driver says it in its
// own way (FUSE's exFAT that the name is not there).
bool refusedCharacters(const std::string &name, int error) {
    return name.find_first_of(kRefusedOnSticks) != std::string::npos &&
           (error == EINVAL || error == EPERM || error == EILSEQ || error == ENOENT);
}

// The save's place: its folder (open for writing names in it) and the name there, or why not.
struct SavePlace {
    UniqueFd folder;
    std::string name;
    bool exists = false;
    struct stat file {};
    std::optional<Failure> refusal;
};

SavePlace placeSave(const QString &path) {
    SavePlace place;
    const QByteArray encoded = QFile::encodeName(path);
    const auto refuse = [&](int error, Failure::Why why = Failure::Why::System) {
        place.refusal =
            Failure{Failure::Doing::CreatingFile, error, why, encoded.toStdString(), {}};
        return std::move(place);
    };
    PlacedName placed =
        placeName(std::string_view(encoded.constData(), static_cast<std::size_t>(encoded.size())),
                  true, Trust::Writing);
    if (placed.error != 0)
        return refuse(placed.error,
                      placed.foreignLink ? Failure::Why::ForeignLink : Failure::Why::System);
    place.folder = UniqueFd(
        ::openat(placed.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!place.folder.valid())
        return refuse(errno);
    place.name = placed.name;
    const int dir = place.folder.get();
    const uid_t me = ::geteuid();
    if (::fstatat(dir, place.name.c_str(), &place.file, AT_SYMLINK_NOFOLLOW) == 0) {
        place.exists = true;
        // A link left at the end is one that the rule does not follow: replaced as a link where
        // the folder lets this user, else not touched.
        if (!stickyLets(placed.folderInfo, place.file.st_uid, me))
            return refuse(EPERM, Failure::Why::OthersName);
        if (S_ISDIR(place.file.st_mode))
            return refuse(EISDIR);
        if (!S_ISREG(place.file.st_mode) && !S_ISLNK(place.file.st_mode))
            return refuse(0, Failure::Why::NotRegular);
        // A file that may not be written stays as it is, as it would with a plain overwrite.
        if (S_ISREG(place.file.st_mode) &&
            ::faccessat(dir, place.name.c_str(), W_OK, AT_EACCESS) != 0)
            return refuse(errno);
    } else if (errno != ENOENT) {
        return refuse(errno);
    }
    if (::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return refuse(errno);
    // A name the folder cannot hold would fail only at the end, after all was written.
    const long longest = ::fpathconf(dir, _PC_NAME_MAX);
    if (place.name.size() > static_cast<std::size_t>(longest > 0 ? longest : NAME_MAX))
        return refuse(ENAMETOOLONG);
    return place;
}

// A fresh name for the new text in `folder`, made there exclusively with `mode` (the umask and
// the folder's default ACL apply, as to any new file) and returned open.
int createTemporary(int folder, std::string &name, mode_t mode) {
    for (int tries = 0; tries < 100; ++tries) {
        name = freshName(".ltkw-opslaan-");
        if (name.empty())
            return -1;
        const int fd = ::openat(folder, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

SaveTarget saveTarget(const QString &path) {
    const SavePlace place = placeSave(path);
    return {place.exists && !place.refusal, place.refusal};
}

SafeWriter::SafeWriter(const QString &path) : path_(path) {
    SavePlace place = placeSave(path);
    if (place.refusal) {
        qCDebug(logSave) << "not saved:" << failureText(*place.refusal);
        raise(*place.refusal);
    }
    // Never more open than the file it becomes, from its first moment (another user in a shared
    // folder could open it while it is written): the permissions the file had, without set-id
    // bits, or a new file's usual ones.
    const bool replaces = place.exists && S_ISREG(place.file.st_mode);
    const mode_t mode = replaces ? (place.file.st_mode & 0777) : 0666;
    fd_ = createTemporary(place.folder.get(), temporary_, mode);
    if (fd_ < 0)
        raise({Failure::Doing::CreatingFile, errno, {}, QFile::encodeName(path).toStdString(), {}});
    // The umask may have taken bits the file had. Where the user may not set permissions at all
    // (a stick, a network share whose files another owns), the file is saved all the same.
    if (replaces)
        (void)::fchmod(fd_, mode);
    name_ = std::move(place.name);
    folder_ = place.folder.release();
}

SafeWriter::~SafeWriter() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!temporary_.empty())
        ::unlinkat(folder_, temporary_.c_str(), 0);
    if (folder_ >= 0)
        ::close(folder_);
}

void SafeWriter::writeFailed(int error) { raise({Failure::Doing::WritingFile, error, {}, {}, {}}); }

void SafeWriter::write(std::string_view bytes) {
    while (!bytes.empty()) {
        errno = 0;
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            writeFailed(errno != 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        written_ += n;
    }
    // The disk starts on what is written while the rest is still being encoded, so that the
    // commit's flush to the disk has only the last part left to wait for. A hint only: the
    // commit's flush is what makes the file safe, and a file system that ignores it loses
    // nothing.
    constexpr off_t kHandOnBytes = off_t{8} << 20;
    if (written_ - handedOn_ >= kHandOnBytes) {
        ::sync_file_range(fd_, handedOn_, written_ - handedOn_, SYNC_FILE_RANGE_WRITE);
        handedOn_ = written_;
    }
}

void SafeWriter::commit() {
    // On the disk before it takes the old file's place: a sync that fails (a full or failing
    // disk) keeps the old file.
    if (::fdatasync(fd_) != 0)
        writeFailed(errno);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR)
        writeFailed(errno);
    // A rename replaces a link itself, never what it points to; in a sticky folder the kernel
    // refuses to replace another user's name, also one that was put there since it was checked.
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        const int error = errno;
        struct stat there {};
        struct stat folder {};
        const bool others = (error == EPERM || error == EACCES) && ::fstat(folder_, &folder) == 0 &&
                            ::fstatat(folder_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                            !stickyLets(folder, there.st_uid, ::geteuid());
        raise({Failure::Doing::CreatingFile,
               error,
               others                            ? Failure::Why::OthersName
               : refusedCharacters(name_, error) ? Failure::Why::RefusedCharacters
                                                 : Failure::Why::System,
               QFile::encodeName(path_).toStdString(),
               {}});
    }
    qCDebug(logSave) << "saved:" << path_ << "as" << name_.c_str() << "in its folder";
    temporary_.clear();
    // The new name on the disk too. The text is safe already; a folder that cannot be synced
    // (some network and FUSE file systems refuse it) loses nothing of it.
    ::fsync(folder_);
}

void deleteLog(const QByteArray &path) {
    if (path.isEmpty() || ::unlink(path.constData()) == 0 || errno == ENOENT)
        return;
    raise({Failure::Doing::DeletingFile, errno, {}, path.toStdString(), {}});
}

TrashOutcome trashLog(const QByteArray &path, const trash::CopyProgress &progress) {
    struct stat st {};
    // A log that is a link goes into the trash as the link, as a file manager files it.
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0 ||
        (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))) {
        qCDebug(logTrash) << displayPath(path) << "is no file for a trash: deleted";
        deleteLog(path); // gone already, or no file that a trash should take
        return {};
    }
    trash::Outcome outcome = trash::moveToTrash(path.constData(), st, progress);
    switch (outcome.kind) {
    case trash::Outcome::Kind::Trashed:
        qCDebug(logTrash) << displayPath(path) << "went into" << outcome.into.c_str();
        return {};
    case trash::Outcome::Kind::NoTrash:
        return {TrashOutcome::Kind::NoTrash, reasonText(outcome.failure)};
    case trash::Outcome::Kind::Cancelled:
        // Where what was copied could not be cleared again, the user is told what is left.
        return {TrashOutcome::Kind::Cancelled,
                outcome.failure.path.empty() ? QString() : failureText(outcome.failure)};
    case trash::Outcome::Kind::Refused:
        break;
    }
    outcome.failure.path = path.toStdString();
    raise(outcome.failure);
}

QString noTrashReason(int error) {
    return reasonText({Failure::Doing::FilingInTrash, error, {}, {}, {}});
}

QString deleteForGoodQuestion(const QString &reason) {
    return QStringLiteral("Het logboek kan niet naar de prullenbak: %1.\n"
                          "Wilt u deze logboekgegevens voorgoed verwijderen?")
        .arg(reason);
}

} // namespace ltkw
