#pragma once
// Every modal dialog of the programs runs through runDialog, so that tests can answer the
// real, fully configured dialog without showing it.

#include <functional>

class QDialog;

namespace ltkw {

using DialogRunner = std::function<int(QDialog &)>;

// Shows the dialog modally and returns its result (QDialog::exec by default).
int runDialog(QDialog &dialog);
// Replaces how dialogs are run; an empty runner restores the default. Returns the previous one.
DialogRunner setDialogRunner(DialogRunner runner);

} // namespace ltkw
