#include "logbook/log_files.h"

#include "platform/error_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace ltkw {
namespace {

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool hasLogExtension(const char *name) {
    const std::size_t n = std::strlen(name);
    return n >= 4 && strncasecmp(name + n - 4, ".log", 4) == 0;
}

// A folder of the trash, made when missing: a real folder (not a link) that is the user's own.
bool trashFolder(const QByteArray &path, mode_t mode) {
    if (::mkdir(path.constData(), mode) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

// A trash with its "files" and "info" folders on the file system `device`, made if need be.
bool usableTrash(const QByteArray &trash, dev_t device) {
    struct stat st {};
    return trashFolder(trash + "/files", 0700) && trashFolder(trash + "/info", 0700) &&
           ::stat((trash + "/files").constData(), &st) == 0 && st.st_dev == device;
}

QByteArray homeTrash() {
    QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    if (!dataHome.startsWith('/'))
        dataHome = QFile::encodeName(QDir::homePath()) + "/.local/share";
    return dataHome + "/Trash";
}

// The trash that can take a file on `device`, found by the rules of the freedesktop trash, or
// none. Qt's own move into the trash is only asked when one is there: where it
// finds none, it files the log under "files" and "info" beside the working directory, which
// is the log folder itself.
std::optional<QByteArray> trashFor(const QByteArray &path, dev_t device) {
    const QByteArray home = homeTrash();
    QDir().mkpath(QFile::decodeName(home.left(home.lastIndexOf('/'))));
    if (trashFolder(home, 0700) && usableTrash(home, device))
        return home;
    const QByteArray top = QFile::encodeName(QStorageInfo(QFile::decodeName(path)).rootPath());
    if (top.isEmpty() || top == "/")
        return std::nullopt; // the home's own file system: its trash was the one to use
    const QByteArray uid = QByteArray::number(::getuid());
    // A shared .Trash at the top (a sticky folder, no link) holds one trash for each user.
    struct stat shared {};
    if (::lstat((top + "/.Trash").constData(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) != 0) {
        const QByteArray own = top + "/.Trash/" + uid;
        if (trashFolder(own, 0700) && usableTrash(own, device))
            return own;
    }
    const QByteArray own = top + "/.Trash-" + uid;
    if (trashFolder(own, 0700) && usableTrash(own, device))
        return own;
    return std::nullopt;
}

} // namespace

QString displayPath(const QByteArray &path) { return QFile::decodeName(path); }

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
        entries.push_back({raw, QFile::decodeName(raw)});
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
    throw LtkwError(QStringLiteral("Cannot delete file %1").arg(displayPath(path)));
}

void trashLog(const QByteArray &path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        deleteLog(path); // gone already, or no file that a trash should take
        return;
    }
    const std::optional<QByteArray> trash = trashFor(path, st.st_dev);
    QString inTrash;
    if (trash && QFile::moveToTrash(QFile::decodeName(path), &inTrash) &&
        QFileInfo(inTrash).canonicalPath() ==
            QFileInfo(QFile::decodeName(*trash + "/files")).canonicalFilePath())
        return;
    if (!inTrash.isEmpty() && ::access(path.constData(), F_OK) != 0) {
        // Moved somewhere else than the trash it was meant for: back, then deleted.
        ::rename(QFile::encodeName(inTrash).constData(), path.constData());
        const QFileInfo moved(inTrash);
        QFile::remove(
            moved.dir().filePath(QStringLiteral("../info/%1.trashinfo").arg(moved.fileName())));
    }
    deleteLog(path);
}

} // namespace ltkw
