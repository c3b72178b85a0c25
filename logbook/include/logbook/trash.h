#pragma once
// The freedesktop trash, for a deleted log: moved into its own file system's trash where that
// has one, else copied into the home trash. Kept free of Qt: GLib's headers and Qt's keywords
// do not mix in one translation unit.

#include "core/failure.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ltkw::trash {

// The longest name of an entry in a trash: its info file adds ".trashinfo" to it, and that
// name must still fit in a folder (255 bytes).
inline constexpr std::size_t kLongestEntry = 255 - 10;

// The longest name that GIO files well: it writes an info file through a temporary file whose
// name is 7 bytes longer still. Longer names are filed here.
inline constexpr std::size_t kGioLongestName = kLongestEntry - 7;

// The name of the entry for a file named `name` at the `n`th try (1 first): its own name, else
// with a number before its extension, so that "a.log" deleted twice is "a.log" and "a.2.log",
// both still logs to a file manager. A name that would not fit in `longest` bytes is cut short
// before the extension (kept), on a character's boundary where the name is UTF-8; the info
// file's Path keeps the whole name.
[[nodiscard]] std::string entryName(std::string_view name, int n,
                                    std::size_t longest = kLongestEntry);

// How a deletion into a trash ended. Whatever it was, nothing partial is left in any trash.
struct Outcome {
    enum class Kind {
        Trashed,   // in a trash, gone from its place
        NoTrash,   // no trash can take it (none can be made, no room): the file is untouched
        Refused,   // the file may not be taken from its place: the file is untouched
        Cancelled, // the user stopped the copy: the file is untouched
    };
    Kind kind = Kind::Trashed;
    // NoTrash, Refused: why (filing into a trash, deleting the file). Cancelled: what could not
    // be cleared again and why, where something could not (else error 0 and no path).
    Failure failure;
    std::string into; // Trashed: which trash took it, for diagnostics
};

// Told how far a copy into the home trash has come (bytes of data copied, of `total`); false
// stops it. Called from the thread that deletes.
using CopyProgress = std::function<bool(std::uint64_t copied, std::uint64_t total)>;

// What GIO's answer to a move into the file's own trash means.
enum class GioAnswer {
    NoOwnTrash,  // its file system has no trash that it may use: the home trash takes a copy
    NameTooLong, // its info file's name would not fit: an entry under a shorter name
    NoRoom,      // the trash that would take it has no room
    Other,       // anything else: the file's own folder or file system refuses
};
// From GIO's error code (a GIOErrorEnum).
[[nodiscard]] GioAnswer readGioAnswer(int code);

// The errno that a GIO error code (a GIOErrorEnum) stands for, else 0.
[[nodiscard]] int errnoOfGioCode(int code);

// 0 where this user may take the file out of its folder or put another in its place: write and
// search the folder and, in a sticky folder, own the file or the folder; else the reason (an
// errno). A copy into the trash asks first: the removal would be refused only once everything
// was copied.
[[nodiscard]] int folderRefuses(const char *path, const struct stat &file);

// Clears what deletions into the home trash left when they were stopped (killed, crashed, a
// power cut): their partial copies, and info files whose files never came. Each deletion into a
// trash does so for that trash first; the window does it for the home trash once it has shown.
void clearInterruptedJobs();

// Moves the regular file or link `path`, described by `before` (its lstat), into a trash: its own
// file system's trash through GIO where there is one (the home trash on the home's file system),
// under a shorter entry name where its own is too long for an info file, and else a copy in the
// home trash, the file removed once the copy is complete and synced (the copy keeps the file's
// holes, and is not begun where the home trash has no room for it).
[[nodiscard]] Outcome moveToTrash(const char *path, const struct stat &before,
                                  const CopyProgress &progress = {});

} // namespace ltkw::trash
