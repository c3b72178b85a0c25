#pragma once
// The programs' diagnostics, one category for each kind of decision a user cannot see, all off
// by default. For a report: QT_LOGGING_RULES="ltkw.*.debug=true" LTKW_LOG (or Letterkwast).

#include <QLoggingCategory>

namespace ltkw {

Q_DECLARE_LOGGING_CATEGORY(logLoad)   // ltkw.load: a log read into the memo, or refused
Q_DECLARE_LOGGING_CATEGORY(logFollow) // ltkw.follow: lines the shown log gained, or why not
Q_DECLARE_LOGGING_CATEGORY(logWatch)  // ltkw.watch: a folder or log watched, or polled
Q_DECLARE_LOGGING_CATEGORY(logTrash)  // ltkw.trash: which trash took a log
Q_DECLARE_LOGGING_CATEGORY(logSave)   // ltkw.save: where a save wrote
Q_DECLARE_LOGGING_CATEGORY(logPrint)  // ltkw.print: which queue a print went to
Q_DECLARE_LOGGING_CATEGORY(logLaunch) // ltkw.launch: the launcher's lock, the game's start

} // namespace ltkw
