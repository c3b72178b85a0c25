#pragma once
// The freedesktop trash, for a deleted log: moved into its own file system's trash where that
// has one, else copied into the home trash. Kept free of Qt: GLib's headers and Qt's keywords
// do not mix in one translation unit.

#include <sys/stat.h>

namespace ltkw::trash {

// Moves the file into the trash of its own file system through GIO: the home trash on the
// home's file system, else the trash at that file system's top. False, with the file left
// where it was, where GIO finds none that may take it (a stick or system file system without
// a trash the user may make, no writable home) or the move fails.
[[nodiscard]] bool moveToOwnTrash(const char *path);

// Copies the regular file `path`, described by `before` (its lstat), into the home trash and
// removes it, as a file manager does for a file system without a trash of its own: the
// `.trashinfo` first (created exclusively, so no other deletion takes its name), then the
// bytes into a new file under `files`, both synced with their folders, and the original
// removed only after the copy is complete. False on any failure, with nothing that it made
// left behind and the file where it was.
[[nodiscard]] bool copyIntoHomeTrash(const char *path, const struct stat &before);

} // namespace ltkw::trash
