#include "platform/logging.h"

namespace ltkw {

// Warnings and worse only, unless the rules ask for more.
Q_LOGGING_CATEGORY(logLoad, "ltkw.load", QtWarningMsg)
Q_LOGGING_CATEGORY(logFollow, "ltkw.follow", QtWarningMsg)
Q_LOGGING_CATEGORY(logWatch, "ltkw.watch", QtWarningMsg)
Q_LOGGING_CATEGORY(logTrash, "ltkw.trash", QtWarningMsg)
Q_LOGGING_CATEGORY(logSave, "ltkw.save", QtWarningMsg)
Q_LOGGING_CATEGORY(logPrint, "ltkw.print", QtWarningMsg)
Q_LOGGING_CATEGORY(logLaunch, "ltkw.launch", QtWarningMsg)

} // namespace ltkw
