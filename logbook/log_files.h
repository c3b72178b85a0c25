#pragma once
// The log folder on disk: listing its logs, reading one, writing text safely, deleting one.
// Names are kept as the bytes the file system holds, so a name that is not valid in the
// locale's encoding still opens.

#include <QByteArray>
#include <QString>

class QSaveFile;

#include "core/logtext.h"
#include "platform/error_report.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ltkw {

// The largest log the memo takes, in bytes of text before the first zero byte.
inline constexpr std::size_t kMemoCapacity = std::size_t{128} * 1024 * 1024;

struct LogEntry {
    QByteArray name;   // as the file system holds it
    QString shownName; // as the list shows it
};

[[nodiscard]] QString displayPath(const QByteArray &path);
// The input/output error of a folder that cannot be entered or read: "I/O error: cannot
// <what> the folder <folder> (<reason>)".
[[nodiscard]] LtkwError folderError(const QString &what, const QByteArray &folder, int error);

// The regular, not hidden files of `folder` whose names end in ".log" in any case, sorted by
// name without regard to case.
[[nodiscard]] std::vector<LogEntry> listLogs(const QByteArray &folder);

// A log opened for reading: its bytes up to the first zero byte, mapped from the file.
// Never blocks on a FIFO or device. Throws "Cannot open file %s" and "Text exceeds memo
// capacity". Every access to the bytes goes through read(), which turns a file that shrinks
// meanwhile into "Cannot open file %s" instead of a crash.
class MappedLog {
  public:
    MappedLog(const QByteArray &path, std::size_t capacity = kMemoCapacity);
    ~MappedLog();
    MappedLog(const MappedLog &) = delete;
    MappedLog &operator=(const MappedLog &) = delete;

    [[nodiscard]] std::size_t size() const { return text_.size(); }
    [[nodiscard]] ltkw::LogEncoding encoding() const { return encoding_; }
    [[nodiscard]] bool holdsLineSeparator() const { return holdsLineSeparator_; }
    [[nodiscard]] std::size_t fingerprint() const { return fingerprint_; }
    [[nodiscard]] std::size_t longestUnbrokenRun() const { return longestUnbrokenRun_; }
    // Runs `use` on the text; throws when the file shrank under it.
    void read(const std::function<void(std::string_view)> &use) const;

  private:
    QString cannotOpen_;
    void *map_ = nullptr;
    std::size_t mapped_ = 0;
    std::string_view text_;
    ltkw::LogEncoding encoding_ = ltkw::LogEncoding::Utf8;
    bool holdsLineSeparator_ = false;
    std::size_t fingerprint_ = 0;
    std::size_t longestUnbrokenRun_ = 0;
};

// Replaces a file all at once: the new text goes to a temporary file beside it, which takes the
// file's place only when all of it is written. Until then, and after any failure, the old file
// is untouched and no partial file remains. Throws "Cannot create file %s" and "Stream write
// error".
class SafeWriter {
  public:
    explicit SafeWriter(const QString &path);
    ~SafeWriter();
    SafeWriter(const SafeWriter &) = delete;
    SafeWriter &operator=(const SafeWriter &) = delete;

    void write(std::string_view bytes);
    void commit();

  private:
    std::unique_ptr<QSaveFile> file_;
};

// Deletes the file. A file that is not there counts as deleted; any other failure throws
// "Cannot delete file %s".
void deleteLog(const QByteArray &path);

} // namespace ltkw
