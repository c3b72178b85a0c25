#pragma once
// The log folder on disk: listing its logs, reading one, writing text safely, deleting one.
// Names are kept as the bytes the file system holds, so a name that is not valid in the
// locale's encoding still opens.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace ltkw {

// The largest log the memo takes, in bytes of text before the first zero byte.
inline constexpr std::size_t kMemoCapacity = std::size_t{128} * 1024 * 1024;

struct LogEntry {
    QByteArray name;    // as the file system holds it
    QString shownName;  // as the list shows it
};

[[nodiscard]] QString displayPath(const QByteArray &path);

// The regular, not hidden files of `folder` whose names end in ".log" in any case, sorted by
// name without regard to case.
[[nodiscard]] std::vector<LogEntry> listLogs(const QByteArray &folder);

// The bytes of the log up to its first zero byte. Never blocks on a FIFO or device.
// Throws "Cannot open file %s" and "Text exceeds memo capacity".
[[nodiscard]] std::string readLogBytes(const QByteArray &path,
                                       std::size_t capacity = kMemoCapacity);

// Replaces `path` with `bytes` all at once: either the whole new text is there or the old file
// is untouched. Throws "Cannot create file %s" and "Stream write error".
void writeLogBytes(const QString &path, const std::string &bytes);

// Deletes the file. A file that is not there counts as deleted; any other failure throws
// "Cannot delete file %s".
void deleteLog(const QByteArray &path);

} // namespace ltkw
