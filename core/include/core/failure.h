#pragma once
// A failure below the window (the log files, the trash): what was being done and to which file,
// and why: the system's error code, a reason of the viewer's own where no code says it, or a
// library's own words where neither does. The window makes the user's message of it, in one
// place (logbook/failure_text.h).

#include <string>

namespace ltkw {

struct Failure {
    enum class Doing {
        OpeningLog,     // "Cannot open file %s (reason)"
        CreatingFile,   // "Cannot create file %s (reason)"
        WritingFile,    // "Stream write error (reason)"
        DeletingFile,   // "Cannot delete file %s (reason)"
        FilingInTrash,  // no trash can take a log: the reason the question before deleting gives
        ClearingTrash,  // what a stopped copy left in a trash (`path`) could not be removed
        ReadingFolder,  // "I/O error: cannot read the folder %s (reason)"
        EnteringFolder, // "I/O error: cannot enter the folder %s (reason)"
    };
    enum class Why {
        System,            // `error` (an errno) in the system's words, else `words`
        ForeignLink,       // another user's link in a shared folder, which is not followed
        OthersName,        // another user's file or link has the name, in a sticky folder
        RefusedCharacters, // the disk does not allow characters that the name holds
        NotRegular,        // the name is no regular file
        GameWriting,       // the log changed while it was moved: the game is writing it
    };

    Doing doing = Doing::DeletingFile;
    int error = 0;
    Why why = Why::System;
    std::string path;  // as the file system spells it
    std::string words; // a library's own words where no errno says it (GIO's message)
};

} // namespace ltkw
