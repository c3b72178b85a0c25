// What the user reads for each failure below the window: one table, made in one place, for the
// system's errors, GIO's codes and the viewer's own reasons.

#include "logbook/failure_text.h"
#include "logbook/trash.h"
#include "platform/error_report.h"
#include "platform/gio_calls.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using Doing = ltkw::Failure::Doing;
using Why = ltkw::Failure::Why;

// Each row goes through two routes: failureText() makes the text directly, and raise() throws an
// LtkwError that carries it. Both must give the same bytes, so a change of wording in one route
// alone fails here.
TEST(FailureText, IsWhatTheUserReads) {
    // Holds a space on purpose of the rows below: the expected texts show the path as it is,
    // without quotes or escapes.
    const std::string log = "/spel/Logboek/week 3.log";
    // A reason other than System takes the place of the errno's text: EPERM with OthersName reads
    // "another user's file or link...", while EPERM with System reads "Operation not permitted".
    // With errno 0 and System there is nothing to explain, so the OpeningLog row ends after the
    // path, without brackets.
    const struct {
        // Filled by position: the action, the errno or 0, the reason, the path, and last the words
        // GIO gave. Path and words are both text, so a row that swaps them can still compile and
        // only shows up as a wrong message.
        ltkw::Failure failure;
        // The whole message in UTF-8, line breaks included. The check is for equality, so a
        // changed space or bracket fails the row.
        const char *text;
    } cases[] = {
        {{Doing::CreatingFile, EROFS, Why::System, "/stick/kopie.log", {}},
         "Cannot create file /stick/kopie.log (Read-only file system)"},
        {{Doing::CreatingFile, EPERM, Why::OthersName, "/spel/Logboek/rapport.log", {}},
         "Cannot create file /spel/Logboek/rapport.log (another user's file or link has this "
         "name in a shared folder)"},
        {{Doing::CreatingFile, EACCES, Why::ForeignLink, "/spel/Logboek/x/a.log", {}},
         "Cannot create file /spel/Logboek/x/a.log (a link that another user made in a shared "
         "folder is not followed)"},
        {{Doing::CreatingFile, ENOENT, Why::RefusedCharacters, "/stick/vraag?.log", {}},
         "Cannot create file /stick/vraag?.log (the name holds ?, which this disk does not allow "
         "in a name (none of \" * : < > ? \\ |))"},
        {{Doing::CreatingFile, 0, Why::NotRegular, "/spel/fifo.log", {}},
         "Cannot create file /spel/fifo.log (Not a regular file)"},
        {{Doing::WritingFile, ENOSPC, Why::System, {}, {}},
         "Stream write error (No space left on device)"},
        {{Doing::WritingFile, EIO, Why::System, {}, {}}, "Stream write error (Input/output error)"},
        {{Doing::OpeningLog, 0, Why::System, log, {}}, "Cannot open file /spel/Logboek/week 3.log"},
        {{Doing::OpeningLog, 0, Why::ForeignLink, log, {}},
         "Cannot open file /spel/Logboek/week 3.log (a link that another user made in a shared "
         "folder is not followed)"},
        {{Doing::DeletingFile, EBUSY, Why::GameWriting, log, {}},
         "Cannot delete file /spel/Logboek/week 3.log (the game is still writing it: try again "
         "when the game is closed)"},
        {{Doing::DeletingFile, EPERM, Why::System, log, {}},
         "Cannot delete file /spel/Logboek/week 3.log (Operation not permitted)"},
        // GIO's answer by its code; its own words only where no errno fits the code.
        {{Doing::DeletingFile, ltkw::trash::errnoOfGioCode(G_IO_ERROR_PERMISSION_DENIED),
          Why::System, log, "Unable to trash file: Toegang geweigerd"},
         "Cannot delete file /spel/Logboek/week 3.log (Permission denied)"},
        {{Doing::DeletingFile, ltkw::trash::errnoOfGioCode(G_IO_ERROR_FAILED), Why::System, log,
          "Unable to trash file"},
         "Cannot delete file /spel/Logboek/week 3.log (Unable to trash file)"},
        {{Doing::FilingInTrash, ENOSPC, Why::System, log, {}},
         "Het logboek kan niet naar de prullenbak: geen ruimte op de schijf.\n"
         "Wilt u deze logboekgegevens voorgoed verwijderen?"},
        {{Doing::FilingInTrash, EIO, Why::System, log, {}},
         "Het logboek kan niet naar de prullenbak: Input/output error.\n"
         "Wilt u deze logboekgegevens voorgoed verwijderen?"},
        {{Doing::ClearingTrash, EIO, Why::System, "/home/juf/.local/share/Trash/.ltkw-ab.copy", {}},
         "Het verwijderen is gestopt en het logboek bewaard, maar wat ervan naar de prullenbak was "
         "gekopieerd kon niet worden opgeruimd: /home/juf/.local/share/Trash/.ltkw-ab.copy "
         "(Input/output error)"},
        {{Doing::ReadingFolder, EACCES, Why::System, "/spel/Logboek", {}},
         "I/O error: cannot read the folder /spel/Logboek (Permission denied)"},
        // A name written on a Windows machine reads with its accents.
        {{Doing::DeletingFile, EROFS, Why::System, "/stick/caf\xe9.log", {}},
         "Cannot delete file /stick/caf\xc3\xa9.log (Read-only file system)"},
    };
    // The checks in this loop are non-fatal, so one wrong row does not hide the ones after it.
    // Rows have no name: the two texts printed by a failed comparison tell which row it was.
    for (const auto &c : cases) {
        EXPECT_EQ(ltkw::failureText(c.failure).toStdString(), c.text);
        // Only LtkwError is caught. An exception of another type leaves the loop and fails the
        // test with the remaining rows unchecked.
        try {
            ltkw::raise(c.failure);
            // Reached only when raise() returns. Without this line such a return would pass
            // unnoticed, as the comparison in the handler would simply be skipped.
            ADD_FAILURE() << "nothing thrown";
        } catch (const ltkw::LtkwError &e) {
            // Compared with the table's text and not with a second call of failureText(), so the
            // two routes cannot agree on a wrong message.
            EXPECT_EQ(e.message().toStdString(), c.text);
        }
    }
}

} // namespace
