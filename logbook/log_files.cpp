#include "logbook/log_files.h"

#include "platform/error_report.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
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

LtkwError folderError(const QString &what, const QByteArray &folder, int error) {
    return LtkwError(QStringLiteral("I/O error: cannot %1 the folder %2 (%3)")
                         .arg(what, displayPath(folder), errnoText(error)));
}

std::vector<LogEntry> listLogs(const QByteArray &folder) {
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.constData()), &::closedir);
    if (!dir)
        throw folderError(QStringLiteral("read"), folder, errno);
    const int dirFd = ::dirfd(dir.get());
    std::vector<LogEntry> entries;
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
        struct stat st {};
        if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue; // a dangling link, a folder, a FIFO...
        const QByteArray raw(name);
        entries.push_back({raw, QFile::decodeName(raw)});
    }
    std::sort(entries.begin(), entries.end(), [](const LogEntry &a, const LogEntry &b) {
        const int byName = QString::compare(a.shownName, b.shownName, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a.name < b.name;
    });
    return entries;
}

namespace {

// A SIGBUS while reading a mapped file means the file shrank: jump back out of the reading.
thread_local sigjmp_buf *shrinkJump = nullptr;

void onBusError(int) {
    if (shrinkJump != nullptr)
        siglongjmp(*shrinkJump, 1);
    std::signal(SIGBUS, SIG_DFL);
    std::raise(SIGBUS);
}

// Runs `use` (which must own no resources: a jump skips destructors); false after a SIGBUS.
bool survivesShrinking(const std::function<void()> &use) {
    struct sigaction action {
    }, previous{};
    action.sa_handler = onBusError;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previous);
    sigjmp_buf jump;
    bool done = false;
    if (sigsetjmp(jump, 1) == 0) {
        shrinkJump = &jump;
        use();
        done = true;
    }
    shrinkJump = nullptr;
    sigaction(SIGBUS, &previous, nullptr);
    return done;
}

} // namespace

MappedLog::MappedLog(const QByteArray &path, std::size_t capacity)
    : cannotOpen_(QStringLiteral("Cannot open file %1").arg(displayPath(path))) {
    // O_NONBLOCK: a FIFO or device named like a log must fail at once, not wait for a writer.
    FdCloser file{::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        throw LtkwError(cannotOpen_);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw LtkwError(cannotOpen_);
    // Past the capacity only one byte matters: whether the text goes on. A huge file is not
    // read in full to say that it is too large.
    const auto size =
        std::min(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), capacity + 1);
    if (size > 0) {
        // MAP_POPULATE: the file's pages are mapped in one go, without a fault per page.
        map_ = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd, 0);
        if (map_ == MAP_FAILED) {
            map_ = nullptr;
            throw LtkwError(cannotOpen_);
        }
        mapped_ = size;
    }
    const std::string_view all(static_cast<const char *>(map_), mapped_);
    bool tooLarge = false;
    const bool whole = survivesShrinking([&] {
        text_ = untilZeroByte(all);
        if (text_.size() > capacity) {
            tooLarge = true;
            return;
        }
        encoding_ = detectEncoding(text_);
        holdsLineSeparator_ =
            encoding_ == LogEncoding::Utf8 && text_.find("\xE2\x80\xA8") != std::string_view::npos;
        fingerprint_ = std::hash<std::string_view>{}(text_);
        longestUnbrokenRun_ = ltkw::longestUnbrokenRun(text_);
    });
    if (!whole || tooLarge) {
        ::munmap(map_, mapped_);
        map_ = nullptr;
        if (tooLarge)
            throw LtkwError(QStringLiteral("Text exceeds memo capacity"));
        throw LtkwError(cannotOpen_);
    }
}

MappedLog::~MappedLog() {
    if (map_ != nullptr)
        ::munmap(map_, mapped_);
}

void MappedLog::read(const std::function<void(std::string_view)> &use) const {
    if (!survivesShrinking([&] { use(text_); }))
        throw LtkwError(cannotOpen_);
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

} // namespace ltkw
