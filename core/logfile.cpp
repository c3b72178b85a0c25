#include "core/logfile.h"

#include "core/sharedfolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ltkw {

LogFileError::LogFileError(Kind kind, const std::string &path)
    : std::runtime_error(path + (kind == Kind::TooLarge      ? ": more text than the capacity"
                                 : kind == Kind::ForeignLink ? ": another user's link"
                                                             : ": cannot be read as a log")),
      kind_(kind), path_(path) {}

namespace {

int openLog(const std::string &path) {
    bool foreignLink = false;
    const int fd = openForReading(path, &foreignLink);
    if (fd < 0 && foreignLink)
        throw LogFileError(LogFileError::Kind::ForeignLink, path);
    return fd;
}

} // namespace

LogFile::LogFile(std::string path, std::size_t capacity, std::size_t sliceBytes)
    : LogFile(openLog(path), path, capacity, sliceBytes) {}

LogFile::LogFile(int fd, std::string path, std::size_t capacity, std::size_t sliceBytes)
    : fd_(fd), path_(std::move(path)), capacity_(capacity),
      sliceBytes_(std::max(sliceBytes, kMinSliceBytes)) {
    if (fd_ < 0)
        cannotOpen();
    try {
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
            cannotOpen();
        fileSize_ = static_cast<std::size_t>(st.st_size);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

LogFile::~LogFile() { ::close(fd_); }

void LogFile::cannotOpen() const { throw LogFileError(LogFileError::Kind::CannotOpen, path_); }

std::size_t LogFile::readWindow(std::size_t offset, std::size_t limit) {
    // Made at the first read through it: a log opened only for its new lines (as the shown log
    // is followed) reads those alone, and a slice of zeros written for nothing costs a follow
    // more than the lines do.
    if (buffer_.empty())
        buffer_.resize(sliceBytes_ + 1);
    return readAt(offset, buffer_.data(), std::min(buffer_.size(), limit - offset));
}

std::size_t LogFile::readAt(std::size_t offset, char *into, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd_, into + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            cannotOpen();
        if (n == 0)
            break; // the end of the file
        got += static_cast<std::size_t>(n);
    }
    return got;
}

LogFacts LogFile::read(const std::function<void(std::string_view)> &use, const LogFacts *assumed) {
    // A file larger than the capacity may still hold a small text before a zero byte; whether
    // it does is learnt without handing anything over, so nothing is built for a text that
    // cannot be shown.
    if (use && fileSize_ > capacity_)
        (void)read();
    // Past the capacity one byte matters: whether the text goes on. A huge file is not read in
    // full to say that it is too large.
    const std::size_t limit = capacity_ + 1;
    LogExaminer examiner;
    for (std::size_t offset = 0;;) {
        const std::size_t got = readWindow(offset, limit);
        std::string_view window(buffer_.data(), got);
        const void *zero = std::memchr(window.data(), 0, window.size());
        // The text ends at a zero byte, or where the file (or the look at it) ends.
        const bool last = zero != nullptr || got < buffer_.size();
        if (zero != nullptr)
            window = window.substr(
                0, static_cast<std::size_t>(static_cast<const char *>(zero) - window.data()));
        else if (!last)
            window = window.substr(0, cutSlice(window, sliceBytes_));
        if (offset + window.size() > capacity_)
            throw LogFileError(LogFileError::Kind::TooLarge, path_);
        examiner.add(window);
        if (assumed != nullptr && !examiner.agreesWith(*assumed))
            return examiner.facts();
        if (use)
            use(window);
        offset += window.size();
        if (last) {
            endedAtZeroByte_ = zero != nullptr;
            break;
        }
    }
    const LogFacts facts = examiner.facts();
    examiner_ = std::move(examiner);
    return facts;
}

std::string LogFile::bytesFrom(std::size_t offset, std::size_t count) {
    const std::size_t end = std::min(fileSize_, capacity_);
    std::string bytes(end > offset ? std::min(end - offset, count) : 0, '\0');
    bytes.resize(readAt(offset, bytes.data(), bytes.size()));
    return bytes;
}

LogFacts LogFile::readAs(LogFacts assumed, const MakeSliceSink &startPass) {
    for (int pass = 0; pass < 3; ++pass) {
        const LogFacts facts = read(startPass(assumed), &assumed);
        if (facts.encoding == assumed.encoding &&
            facts.holdsLineSeparator == assumed.holdsLineSeparator)
            return facts;
        assumed = facts;
    }
    cannotOpen();
}

} // namespace ltkw
