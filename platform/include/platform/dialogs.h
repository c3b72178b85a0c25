#pragma once
// Every modal dialog of the programs runs through runDialog, so that tests can answer the
// real, fully configured dialog without showing it.

#include <functional>

class QDialog;
class QFileDialog;
class QSize;
class QString;

namespace ltkw {

using DialogRunner = std::function<int(QDialog &)>;

// Shows the dialog modally and returns its result (QDialog::exec by default).
int runDialog(QDialog &dialog);
// Replaces how dialogs are run; an empty runner restores the default. Returns the previous one.
DialogRunner setDialogRunner(DialogRunner runner);

// Gives Qt's own file dialog `size` at most (the screen's room) and lays out its side bar and
// columns so that they read in full: on its own it opens cramped, its places and its sizes,
// types and dates cut short.
void makeReadable(QFileDialog &dialog, QSize room);

// Opens Qt's file dialog on `path`: with `isFile`, in the file's folder with its full path in
// the name box; else in the folder `path` with an empty name box.
void startFileDialogAt(QFileDialog &dialog, const QString &path, bool isFile);

} // namespace ltkw
