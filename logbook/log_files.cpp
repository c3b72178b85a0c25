#include "logbook/log_files.h"

#include "core/filename.h"
#include "logbook/trash.h"
#include "platform/error_report.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ltkw {
namespace {

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Whether this user may take the file out of its folder: write and search the folder and, in
// a sticky folder, own the file or the folder. A move into a trash needs that as a deletion
// does; where it is missing, the deletion's own failure names the reason, without a copy made
// and removed again first.
bool folderLetsGo(const QByteArray &path, const struct stat &file) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0    ? QByteArray(".")
                              : slash == 0 ? QByteArray("/")
                                           : path.left(slash);
    struct stat st {};
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0 ||
        ::stat(folder.constData(), &st) != 0)
        return false;
    const uid_t me = ::geteuid();
    return (st.st_mode & S_ISVTX) == 0 || me == 0 || file.st_uid == me || st.st_uid == me;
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
    if (target.exists() && (!target.isFile() || !target.isWritable()))
        throw LtkwError(cannotCreate);
    file_ = std::make_unique<QSaveFile>(path);
    if (!file_->open(QIODevice::WriteOnly))
        throw LtkwError(cannotCreate);
}

SafeWriter::~SafeWriter() = default; // an uncommitted save file removes its temporary file

void SafeWriter::write(std::string_view bytes) {
    const auto size = static_cast<qint64>(bytes.size());
    if (file_->write(bytes.data(), size) != size)
        throw LtkwError(QStringLiteral("Stream write error"));
}

void SafeWriter::commit() {
    if (!file_->commit())
        throw LtkwError(QStringLiteral("Stream write error"));
}

void deleteLog(const QByteArray &path) {
    if (path.isEmpty() || ::unlink(path.constData()) == 0 || errno == ENOENT)
        return;
    const int error = errno;
    throw LtkwError(
        QStringLiteral("Cannot delete file %1 (%2)").arg(displayPath(path), errnoText(error)));
}

void trashLog(const QByteArray &path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        deleteLog(path); // gone already, or no file that a trash should take
        return;
    }
    if (folderLetsGo(path, st) &&
        (trash::moveToOwnTrash(path.constData()) || trash::copyIntoHomeTrash(path.constData(), st)))
        return;
    // No trash can take it, or the folder does not let it go: the removal says which.
    deleteLog(path);
}

} // namespace ltkw
