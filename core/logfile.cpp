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

std::size_t LogFile::readWindow(std::size_t offset, std::size_t limit, std::size_t count) {
    // Made at the first read through it: a log opened only for its new lines (as the shown log
    // is followed) reads those alone, and a slice of zeros written for nothing costs a follow
    // more than the lines do.
    if (buffer_.empty())
        buffer_.resize(sliceBytes_ + 1);
    return readAt(offset, buffer_.data(),
                  std::min({buffer_.size(), count, limit > offset ? limit - offset : 0}));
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

void LogFile::refuseWhatIsTooLarge() {
    // A file larger than the capacity may still hold a small text before a zero byte; whether
    // it does is learnt without handing anything over, so nothing is built for a text that
    // cannot be shown.
    if (fileSize_ > capacity_)
        (void)read();
}

LogFacts LogFile::read(const std::function<void(std::string_view)> &use, const LogFacts *assumed) {
    if (use)
        refuseWhatIsTooLarge();
    Pass pass(*this, assumed != nullptr ? std::optional<LogFacts>(*assumed) : std::nullopt);
    while (pass.next(use)) {
    }
    return pass.facts();
}

LogFile::Pass::Pass(LogFile &log, std::optional<LogFacts> assumed)
    : log_(log), assumed_(std::move(assumed)) {}

bool LogFile::Pass::next(const std::function<void(std::string_view)> &use, std::size_t sliceBytes) {
    if (ended_)
        return false;
    const std::size_t slice = std::clamp(sliceBytes, kMinSliceBytes, log_.sliceBytes_);
    // Past the capacity one byte matters: whether the text goes on. A huge file is not read in
    // full to say that it is too large.
    const std::size_t limit = log_.capacity_ + 1;
    const std::size_t wanted = slice + 1;
    const std::size_t got = log_.readWindow(offset_, limit, wanted);
    std::string_view window(log_.buffer_.data(), got);
    const void *zero = std::memchr(window.data(), 0, window.size());
    // The text ends at a zero byte, or where the file (or the look at it) ends.
    const bool last = zero != nullptr || got < wanted;
    if (zero != nullptr)
        window = window.substr(
            0, static_cast<std::size_t>(static_cast<const char *>(zero) - window.data()));
    else if (!last)
        window = window.substr(0, cutSlice(window, slice));
    if (offset_ + window.size() > log_.capacity_)
        throw LogFileError(LogFileError::Kind::TooLarge, log_.path_);
    examiner_.add(window);
    if (assumed_ && !examiner_.agreesWith(*assumed_)) {
        agrees_ = false;
        ended_ = true;
        return false;
    }
    if (use)
        use(window);
    offset_ += window.size();
    if (!last)
        return true;
    // The whole text is handed over: the log knows where it ended, to follow it from there.
    ended_ = true;
    log_.fileSize_ = std::max(log_.fileSize_, offset_);
    log_.endedAtZeroByte_ = zero != nullptr;
    final_ = examiner_.facts();
    log_.examiner_ = std::move(examiner_);
    return false;
}

LogFile::Reading::Reading(LogFile &log, LogFacts assumed, MakeSliceSink startPass)
    : log_(log), startPass_(std::move(startPass)) {
    log_.refuseWhatIsTooLarge();
    begin(assumed);
}

void LogFile::Reading::begin(const LogFacts &assumed) {
    ++passes_;
    sink_ = startPass_(assumed);
    pass_.emplace(log_, assumed);
}

bool LogFile::Reading::next(std::size_t sliceBytes) {
    if (ended())
        return false;
    if (pass_->next(sink_, sliceBytes))
        return true;
    // Three passes always settle a file that does not change: one that keeps changing is
    // refused.
    if (pass_->agrees())
        return false;
    if (passes_ == 3)
        log_.cannotOpen();
    begin(pass_->facts());
    return true;
}

std::string LogFile::bytesFrom(std::size_t offset, std::size_t count) {
    const std::size_t end = std::min(fileSize_, capacity_);
    std::string bytes(end > offset ? std::min(end - offset, count) : 0, '\0');
    bytes.resize(readAt(offset, bytes.data(), bytes.size()));
    return bytes;
}

LogFacts LogFile::readAs(LogFacts assumed, const MakeSliceSink &startPass) {
    Reading reading(*this, std::move(assumed), startPass);
    while (reading.next()) {
    }
    return reading.facts();
}

} // namespace ltkw
