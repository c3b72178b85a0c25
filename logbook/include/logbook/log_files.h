#pragma once
// The log folder on disk: listing its logs, writing text safely, deleting one.
// Names are kept as the bytes the file system holds, so a name that is not valid in the
// locale's encoding still opens.

#include <QByteArray>
#include <QString>

#include "core/failure.h"
#include "logbook/trash.h"
#include "platform/error_report.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace ltkw {

struct LogEntry {
    QByteArray name;   // as the file system holds it
    QString shownName; // as the list shows it
};

// A path or name as a user sees it: each part as UTF-8 where it is, else as Windows-1252.
[[nodiscard]] QString displayPath(const QByteArray &path);
// The input/output error of a folder that cannot be entered or read: "I/O error: cannot
// <what> the folder <folder> (<reason>)".
[[nodiscard]] LtkwError folderError(Failure::Doing doing, const QByteArray &folder, int error);

// The order of the list: by name without regard to case, then by the bytes of the name.
[[nodiscard]] bool listedBefore(const LogEntry &a, const LogEntry &b);

// The regular, not hidden files of `folder` whose names end in ".log" in any case, sorted by
// name without regard to case.
[[nodiscard]] std::vector<LogEntry> listLogs(const QByteArray &folder);
// The names of the same files, in the folder's own order, each handed to `found` (valid only
// during the call). Asks the file system about a name only where the folder does not record its
// type (a link, a file system without types), so a folder's 10,000 logs cost one read of names.
// Throws as listLogs.
void forEachLogName(const QByteArray &folder, const std::function<void(std::string_view)> &found);

// What a save under `path` would replace: nothing, or the file that it names (where the path is
// the user's own link, the file at its end), or nothing because it may not be written there
// (`refusal` says why).
struct SaveTarget {
    bool exists = false;
    std::optional<Failure> refusal;
};
[[nodiscard]] SaveTarget saveTarget(const QString &path);

// Replaces a file all at once: the new text goes to a temporary file in the same folder, which
// takes the file's place only when all of it is written and on the disk. Until then, and after
// any failure, the old file is untouched and no partial file remains. The path is followed as a
// shared folder's rule allows (sharedfolder.h): a link of another user's is never written
// through, nor replaced. Throws "Cannot create file %s (reason)" and "Stream write error
// (reason)", the reason in the system's own words ("Read-only file system").
class SafeWriter {
  public:
    explicit SafeWriter(const QString &path);
    ~SafeWriter();
    SafeWriter(const SafeWriter &) = delete;
    SafeWriter &operator=(const SafeWriter &) = delete;

    void write(std::string_view bytes);
    void commit();

  private:
    [[noreturn]] static void writeFailed(int error);

    QString path_;
    int folder_ = -1;       // the folder the file is written in
    std::string name_;      // the file's name there
    std::string temporary_; // the new text's name until it takes the file's place
    int fd_ = -1;
    off_t written_ = 0;  // bytes written so far
    off_t handedOn_ = 0; // of those, the bytes the disk was told to start writing
};

// Deletes the file. A file that is not there counts as deleted; any other failure throws
// "Cannot delete file %s (reason)", the reason in the system's own words (a sticky folder:
// "Operation not permitted").
void deleteLog(const QByteArray &path);

// How a log's move into the trash ended.
struct TrashOutcome {
    enum class Kind {
        Trashed,   // in a trash, or gone already
        NoTrash,   // no trash can take it: the log is untouched, for deleteLog where the user
                   // wants it deleted for good
        Cancelled, // the user stopped the copy: the log is untouched
    };
    Kind kind = Kind::Trashed;
    QString reason; // NoTrash: why, in the words of deleteForGoodQuestion; Cancelled: what
                    // could not be cleared again and why, as the user reads it (else empty)
};

// Moves the file into the desktop's trash, so that it can be restored from a file manager:
// its own file system's trash where the freedesktop rules give one (the home trash on the
// home's file system), under a shorter entry name where its own is too long for the trash,
// else a copy in the home trash, the original removed once the copy is complete and synced
// (`progress` is told how far it has come, and may stop it). What is no regular file is
// deleted as deleteLog does. A file that may not be taken from its place throws as deleteLog
// does, with the system's reason.
[[nodiscard]] TrashOutcome trashLog(const QByteArray &path,
                                    const trash::CopyProgress &progress = {});

// Why no trash can take a log (an errno), in the words of the question that follows.
[[nodiscard]] QString noTrashReason(int error);
// The question asked before a log that no trash can take is deleted for good.
[[nodiscard]] QString deleteForGoodQuestion(const QString &reason);

} // namespace ltkw
