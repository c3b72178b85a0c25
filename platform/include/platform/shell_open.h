#pragma once

#include <QByteArrayView>
#include <QString>

namespace ltkw {

// How a found file is opened.
enum class Opening {
    Program,        // the kernel runs it: a native program or a script
    WindowsProgram, // run as the desktop runs Windows programs
    Document,       // with the program the desktop associates with its type
};

// Decides from the file's mode and first bytes: whatever starts with "MZ" is a Windows program,
// executable or not, since the kernel cannot run one itself; any other executable is the kernel's.
[[nodiscard]] Opening openingFor(bool executable, QByteArrayView firstBytes);

// Opens a file as the desktop's shell would: `name` is looked up in the working directory, then
// on PATH. A program starts detached in the working directory, with no arguments and no shell,
// and nobody waits for it. A Windows program, or a program the kernel refuses to run, is handed
// to the desktop's program for Windows programs, else to `wine` on PATH, as its only argument.
// Any other file opens with the program the desktop associates with it. Says whether anything
// was started.
bool shellOpen(const QString &name);

} // namespace ltkw
