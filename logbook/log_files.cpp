#include "logbook/log_files.h"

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

bool hasLogExtension(const char *name) {
    const std::size_t n = std::strlen(name);
    return n >= 4 && strncasecmp(name + n - 4, ".log", 4) == 0;
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

QString displayPath(const QByteArray &path) { return QFile::decodeName(path); }

std::vector<LogEntry> listLogs(const QByteArray &folder) {
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.constData()), &::closedir);
    if (!dir) {
        const int error = errno;
        throw LtkwError(QStringLiteral("I/O error: cannot read the folder %1 (%2)")
                            .arg(displayPath(folder), errnoText(error)));
    }
    const int dirFd = ::dirfd(dir.get());
    std::vector<LogEntry> entries;
    errno = 0;
    while (const dirent *entry = ::readdir(dir.get())) {
        const char *name = entry->d_name;
        if (name[0] == '.' || !hasLogExtension(name))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        const QByteArray raw(name);
        entries.push_back({raw, QFile::decodeName(raw)});
        errno = 0;
    }
    if (errno != 0) {
        const int error = errno;
        throw LtkwError(QStringLiteral("I/O error: cannot read the folder %1 (%2)")
                            .arg(displayPath(folder), errnoText(error)));
    }
    std::sort(entries.begin(), entries.end(), [](const LogEntry &a, const LogEntry &b) {
        const int byName = QString::compare(a.shownName, b.shownName, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a.name < b.name;
    });
    return entries;
}

std::string readLogBytes(const QByteArray &path, std::size_t capacity) {
    const QString cannotOpen = QStringLiteral("Cannot open file %1").arg(displayPath(path));
    // O_NONBLOCK: a FIFO or device named like a log must fail at once, not wait for a writer.
    FdCloser file{::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        throw LtkwError(cannotOpen);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw LtkwError(cannotOpen);

    std::string bytes;
    const auto expected = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
    bytes.resize(std::min(expected, capacity) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > capacity)
                break;
            bytes.resize(std::min(bytes.size() * 2, capacity + 1));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw LtkwError(cannotOpen);
        }
        if (got == 0)
            break;
        const char *zero =
            static_cast<const char *>(std::memchr(bytes.data() + used, 0, static_cast<std::size_t>(got)));
        if (zero != nullptr) {
            used = static_cast<std::size_t>(zero - bytes.data());
            bytes.resize(used);
            return bytes;
        }
        used += static_cast<std::size_t>(got);
    }
    if (used > capacity)
        throw LtkwError(QStringLiteral("Text exceeds memo capacity"));
    bytes.resize(used);
    return bytes;
}

void writeLogBytes(const QString &path, const std::string &bytes) {
    const QString cannotCreate = QStringLiteral("Cannot create file %1").arg(path);
    const QFileInfo target(path);
    // A file that exists but may not be written stays as it is, as it would with a plain
    // overwrite; the save file alone would quietly replace it.
    if (target.exists() && (!target.isFile() || !target.isWritable()))
        throw LtkwError(cannotCreate);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw LtkwError(cannotCreate);
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || !file.commit()) {
        file.cancelWriting();
        throw LtkwError(QStringLiteral("Stream write error"));
    }
}

void deleteLog(const QByteArray &path) {
    if (path.isEmpty() || ::unlink(path.constData()) == 0 || errno == ENOENT)
        return;
    throw LtkwError(QStringLiteral("Cannot delete file %1").arg(displayPath(path)));
}

} // namespace ltkw
