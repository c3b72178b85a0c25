#pragma once

#include <QString>

namespace ltkw {

// Opens a file as the desktop's shell would: `name` is looked up in the working directory, then
// on PATH. An executable starts detached, with no arguments and no shell, and nobody waits for
// it; any other file opens with the program the desktop associates with it. Says whether
// anything was started.
bool shellOpen(const QString &name);

} // namespace ltkw
