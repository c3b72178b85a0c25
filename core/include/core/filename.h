#pragma once
// A file name, or a path, is bytes. Shown to a user, each part between slashes reads as UTF-8
// where it is valid UTF-8, else byte by byte as Windows-1252, as a log's text does: a name made
// on a Windows machine (an old stick, a zip) shows its accents. The bytes stay the name for the
// file system; this text is only for showing.

#include <string>
#include <string_view>

namespace ltkw {

[[nodiscard]] std::u16string fileNameText(std::string_view path);

} // namespace ltkw
