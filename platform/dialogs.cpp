#include "platform/dialogs.h"

#include <QDialog>

namespace ltkw {
namespace {
DialogRunner &currentRunner() {
    static DialogRunner runner;
    return runner;
}
} // namespace

int runDialog(QDialog &dialog) {
    if (const auto &runner = currentRunner())
        return runner(dialog);
    return dialog.exec();
}

DialogRunner setDialogRunner(DialogRunner runner) {
    return std::exchange(currentRunner(), std::move(runner));
}

} // namespace ltkw
