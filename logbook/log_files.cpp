#include "logbook/log_files.h"

#include "core/filename.h"
#include "logbook/trash.h"
#include "platform/error_report.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ltkw {
namespace {

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// "text (reason)": the viewer's own message with the system's reason where one is known.
QString withReason(const QString &text, const QString &reason) {
    return reason.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, reason);
}

bool hasLogExtension(const char *name) {
    const std::size_t n = std::strlen(name);
    return n >= 4 && strncasecmp(name + n - 4, ".log", 4) == 0;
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
            struct stat st {};
            if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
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

SafeWriter::SafeWriter(const QString &path) {
    const QString cannotCreate = QStringLiteral("Cannot create file %1").arg(path);
    const QFileInfo target(path);
    // A file that exists but may not be written stays as it is, as it would with a plain
    // overwrite; the save file alone would quietly replace it.
    if (target.exists() && !target.isFile())
        throw LtkwError(withReason(cannotCreate, target.isDir()
                                                     ? errnoText(EISDIR)
                                                     : QStringLiteral("Not a regular file")));
    const QByteArray encoded = QFile::encodeName(path);
    if (target.exists() && ::access(encoded.constData(), W_OK) != 0)
        throw LtkwError(withReason(cannotCreate, errnoText(errno)));
    // The new text takes the file's place under its name at the end; a folder that would refuse
    // that (a shared log folder where the file is another's) says so before a byte is written.
    if (struct stat st{}; target.exists() && ::stat(encoded.constData(), &st) == 0)
        if (const int refuses = trash::folderRefuses(encoded.constData(), st); refuses != 0)
            throw LtkwError(withReason(cannotCreate, errnoText(refuses)));
    // The save file writes to a file without a name and names it at the end: a name that cannot
    // be made would only fail there, after all was written.
    const QByteArray name = QFile::encodeName(target.fileName());
    const long longest =
        ::pathconf(QFile::encodeName(target.absolutePath()).constData(), _PC_NAME_MAX);
    if (name.size() > (longest > 0 ? longest : NAME_MAX))
        throw LtkwError(withReason(cannotCreate, errnoText(ENAMETOOLONG)));
    file_ = std::make_unique<QSaveFile>(path);
    if (!file_->open(QIODevice::WriteOnly))
        throw LtkwError(withReason(cannotCreate, file_->errorString()));
}

SafeWriter::~SafeWriter() = default; // an uncommitted save file removes its temporary file

void SafeWriter::writeFailed(const QString &reason) {
    throw LtkwError(withReason(QStringLiteral("Stream write error"), reason));
}

void SafeWriter::write(std::string_view bytes) {
    // Straight to the file, past the save file's buffer, so that a failure keeps the system's
    // reason (the buffer's own write reports an unknown error on a full disk).
    const int fd = file_->handle();
    while (!bytes.empty()) {
        errno = 0;
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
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
        ::sync_file_range(fd, handedOn_, written_ - handedOn_, SYNC_FILE_RANGE_WRITE);
        handedOn_ = written_;
    }
}

void SafeWriter::commit() {
    if (!file_->commit())
        writeFailed(file_->errorString());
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
        deleteLog(path); // gone already, or no file that a trash should take
        return {};
    }
    const trash::Outcome outcome = trash::moveToTrash(path.constData(), st, progress);
    switch (outcome.kind) {
    case trash::Outcome::Kind::Trashed:
        return {};
    case trash::Outcome::Kind::NoTrash:
        return {TrashOutcome::Kind::NoTrash, noTrashReason(outcome.error)};
    case trash::Outcome::Kind::Cancelled:
        return {TrashOutcome::Kind::Cancelled, {}};
    case trash::Outcome::Kind::Refused:
        break;
    }
    const QString reason =
        outcome.error != 0 ? errnoText(outcome.error) : QString::fromUtf8(outcome.message.c_str());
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
