#include "logbook/log_files.h"

#include "core/filename.h"
#include "core/sharedfolder.h"
#include "logbook/trash.h"
#include "platform/error_report.h"
#include "platform/logging.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ltkw {
namespace {

// The system's words for an errno. strerror_r, not strerror: a deletion's worker thread says why
// a log cannot go too.
QString errnoText(int error) {
    std::array<char, 256> buffer{};
    return QString::fromLocal8Bit(::strerror_r(error, buffer.data(), buffer.size()));
}

// "text (reason)": the viewer's own message with the system's reason where one is known.
QString withReason(const QString &text, const QString &reason) {
    return reason.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, reason);
}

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

LtkwError folderError(const QString &what, const QByteArray &folder, int error) {
    return LtkwError(QStringLiteral("I/O error: cannot %1 the folder %2 (%3)")
                         .arg(what, displayPath(folder), errnoText(error)));
}

void forEachLogName(const QByteArray &folder, const std::function<void(std::string_view)> &found) {
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.constData()), &::closedir);
    if (!dir)
        throw folderError(QStringLiteral("read"), folder, errno);
    const int dirFd = ::dirfd(dir.get());
    for (;;) {
        errno = 0; // readdir says "no more" and "failed" alike, but for errno
        const dirent *entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0)
                throw folderError(QStringLiteral("read"), folder, errno);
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

QString foreignLinkReason() {
    return QStringLiteral("a link that another user made in a shared folder is not followed");
}

namespace {

// Another user's file or link in a sticky folder, which this user may not replace.
QString othersName() {
    return QStringLiteral("another user's file or link has this name in a shared folder");
}

// The characters that FAT, exFAT and NTFS disks (sticks, cards) refuse in a name.
constexpr std::string_view kRefusedOnSticks = "\"*:<>?\\|";

// Why a disk refused a name (an errno): where it holds characters that a stick refuses, those.
QString nameRefusedReason(const std::string &name, int error) {
    QString held;
    for (const char c : kRefusedOnSticks)
        if (name.find(c) != std::string::npos)
            held += (held.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char(c);
    // Each driver says it in its own way: FUSE's exFAT that the name is not there.
    if (held.isEmpty() || (error != EINVAL && error != EPERM && error != EILSEQ && error != ENOENT))
        return errnoText(error);
    QString all;
    for (const char c : kRefusedOnSticks)
        all += (all.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char(c);
    return QStringLiteral("the name holds %1, which this disk does not allow in a name (none of "
                          "%2)")
        .arg(held, all);
}

// The save's place: its folder (open for writing names in it) and the name there, or why not.
struct SavePlace {
    UniqueFd folder;
    std::string name;
    bool exists = false;
    struct stat file {};
    QString refusal;
};

SavePlace placeSave(const QString &path) {
    SavePlace place;
    const QByteArray encoded = QFile::encodeName(path);
    PlacedName placed =
        placeName(std::string_view(encoded.constData(), static_cast<std::size_t>(encoded.size())));
    if (placed.error != 0) {
        place.refusal = placed.foreignLink ? foreignLinkReason() : errnoText(placed.error);
        return place;
    }
    place.folder = UniqueFd(
        ::openat(placed.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!place.folder.valid()) {
        place.refusal = errnoText(errno);
        return place;
    }
    place.name = placed.name;
    const int dir = place.folder.get();
    const uid_t me = ::geteuid();
    if (::fstatat(dir, place.name.c_str(), &place.file, AT_SYMLINK_NOFOLLOW) == 0) {
        place.exists = true;
        // A link left at the end is one that the rule does not follow: replaced as a link where
        // the folder lets this user, else not touched.
        if (!stickyLets(placed.folderInfo, place.file.st_uid, me)) {
            place.refusal = othersName();
            return place;
        }
        if (S_ISDIR(place.file.st_mode)) {
            place.refusal = errnoText(EISDIR);
            return place;
        }
        if (!S_ISREG(place.file.st_mode) && !S_ISLNK(place.file.st_mode)) {
            place.refusal = QStringLiteral("Not a regular file");
            return place;
        }
        // A file that may not be written stays as it is, as it would with a plain overwrite.
        if (S_ISREG(place.file.st_mode) &&
            ::faccessat(dir, place.name.c_str(), W_OK, AT_EACCESS) != 0) {
            place.refusal = errnoText(errno);
            return place;
        }
    } else if (errno != ENOENT) {
        place.refusal = errnoText(errno);
        return place;
    }
    if (::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        place.refusal = errnoText(errno);
        return place;
    }
    // A name the folder cannot hold would fail only at the end, after all was written.
    const long longest = ::fpathconf(dir, _PC_NAME_MAX);
    if (place.name.size() > static_cast<std::size_t>(longest > 0 ? longest : NAME_MAX))
        place.refusal = errnoText(ENAMETOOLONG);
    return place;
}

// A fresh name for the new text in `folder`, made there exclusively and returned open.
int createTemporary(int folder, std::string &name) {
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int tries = 0; tries < 100; ++tries) {
        std::array<unsigned char, 8> random{};
        if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size()))
            return -1;
        name = ".ltkw-opslaan-";
        for (const unsigned char r : random)
            name += kLetters[r % kLetters.size()];
        const int fd = ::openat(folder, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

SaveTarget saveTarget(const QString &path) {
    const SavePlace place = placeSave(path);
    return {place.exists && place.refusal.isEmpty(), place.refusal};
}

SafeWriter::SafeWriter(const QString &path) : path_(path) {
    const QString cannotCreate = QStringLiteral("Cannot create file %1").arg(path);
    SavePlace place = placeSave(path);
    if (!place.refusal.isEmpty()) {
        qCDebug(logSave) << "not saved:" << path << place.refusal;
        throw LtkwError(withReason(cannotCreate, place.refusal));
    }
    fd_ = createTemporary(place.folder.get(), temporary_);
    if (fd_ < 0)
        throw LtkwError(withReason(cannotCreate, errnoText(errno)));
    // The file keeps the permissions it had; a new one gets the user's usual ones.
    if (place.exists && S_ISREG(place.file.st_mode))
        ::fchmod(fd_, place.file.st_mode & 07777);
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

void SafeWriter::writeFailed(const QString &reason) {
    throw LtkwError(withReason(QStringLiteral("Stream write error"), reason));
}

void SafeWriter::write(std::string_view bytes) {
    while (!bytes.empty()) {
        errno = 0;
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            writeFailed(errnoText(errno != 0 ? errno : ENOSPC));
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
        writeFailed(errnoText(errno));
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR)
        writeFailed(errnoText(errno));
    // A rename replaces a link itself, never what it points to; in a sticky folder the kernel
    // refuses to replace another user's name, also one that was put there since it was checked.
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        const int error = errno;
        struct stat there {};
        struct stat folder {};
        const bool others = (error == EPERM || error == EACCES) && ::fstat(folder_, &folder) == 0 &&
                            ::fstatat(folder_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                            !stickyLets(folder, there.st_uid, ::geteuid());
        throw LtkwError(withReason(QStringLiteral("Cannot create file %1").arg(path_),
                                   others ? othersName() : nameRefusedReason(name_, error)));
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
    const int error = errno;
    throw LtkwError(
        QStringLiteral("Cannot delete file %1 (%2)").arg(displayPath(path), errnoText(error)));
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
    const trash::Outcome outcome = trash::moveToTrash(path.constData(), st, progress);
    switch (outcome.kind) {
    case trash::Outcome::Kind::Trashed:
        qCDebug(logTrash) << displayPath(path) << "went into" << outcome.into.c_str();
        return {};
    case trash::Outcome::Kind::NoTrash:
        return {TrashOutcome::Kind::NoTrash, noTrashReason(outcome.error)};
    case trash::Outcome::Kind::Cancelled:
        if (outcome.left.empty())
            return {TrashOutcome::Kind::Cancelled, {}};
        return {TrashOutcome::Kind::Cancelled,
                QStringLiteral("Het verwijderen is gestopt en het logboek bewaard, maar wat ervan "
                               "naar de prullenbak was gekopieerd kon niet worden opgeruimd: %1 "
                               "(%2)")
                    .arg(displayPath(QByteArray::fromStdString(outcome.left)),
                         errnoText(outcome.error))};
    case trash::Outcome::Kind::Refused:
        break;
    }
    // A log that changed while it was copied: the game is still writing it.
    const QString reason =
        outcome.error == EBUSY
            ? QStringLiteral("the game is still writing it: try again when the game is closed")
        : outcome.error != 0 ? errnoText(outcome.error)
                             : QString::fromUtf8(outcome.message.c_str());
    throw LtkwError(QStringLiteral("Cannot delete file %1 (%2)").arg(displayPath(path), reason));
}

QString noTrashReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("geen ruimte op de schijf");
    case EROFS:
        return QStringLiteral("de schijf is alleen-lezen");
    case EACCES:
    case EPERM:
        return QStringLiteral("geen toestemming om in de prullenbak te schrijven");
    case ENOTDIR:
    case EEXIST:
    case ENOENT:
    case ELOOP:
        return QStringLiteral("de prullenbak kan niet worden gemaakt");
    default:
        return errnoText(error); // the system's own words
    }
}

QString deleteForGoodQuestion(const QString &reason) {
    return QStringLiteral("Het logboek kan niet naar de prullenbak: %1.\n"
                          "Wilt u deze logboekgegevens voorgoed verwijderen?")
        .arg(reason);
}

} // namespace ltkw
