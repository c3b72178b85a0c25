#pragma once
// The log book window as the widget tests drive it: its controls found by their object names,
// and one way to show it.

#include "logbook/LTKW_Res.h"
#include "logbook/file_list_box.h"
#include "logbook/memo.h"
#include "platform/image_button.h"
#include "support.h"

#include <QDialog>
#include <QFrame>
#include <QPlainTextEdit>
#include <QSize>
#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ltkw::test {

[[nodiscard]] inline TFileListBox *fileList(const TLog1 &w) {
    return control<TFileListBox>(w, "FileListBox1");
}
[[nodiscard]] inline ltkw::Memo *memo(const TLog1 &w) { return control<ltkw::Memo>(w, "Memo1"); }
[[nodiscard]] inline ltkw::ImageButton *button(const TLog1 &w, const char *name) {
    return control<ltkw::ImageButton>(w, name);
}
[[nodiscard]] inline QFrame *panel(const TLog1 &w, const char *name) {
    return control<QFrame>(w, name);
}

// Answers each dialog that pressing the image button `name` opens "No" (the save dialog:
// cancel), and records its title and where the button stood while it was open: a pressed
// button stands a pixel down and to the right.
struct PressedDialogs {
    DialogAnswers answers;
    QStringList shown;
    QPoint pressedAt;

    PressedDialogs(const TLog1 &w, const char *name) {
        answers.boxAnswer = QMessageBox::No;
        answers.onDialog = [this, &w, name](QDialog &d) {
            shown.append(d.windowTitle());
            pressedAt = button(w, name)->pos();
        };
    }
    PressedDialogs(const PressedDialogs &) = delete;
    PressedDialogs &operator=(const PressedDialogs &) = delete;
};

// Waits until the log opened last is all in the memo.
[[nodiscard]] bool waitUntilLoaded(const TLog1 &w);

// Shows the window at 1000 x 800 and waits until it is on screen and active.
void showViewer(TLog1 &w, QSize size = {1000, 800});

using Logs = std::vector<std::pair<QString, std::string>>;

// A shown viewer over a fresh working directory whose log folder holds `logs`.
struct ShownViewer {
    WorkingDirectory wd;
    std::unique_ptr<TLog1> w;

    explicit ShownViewer(const Logs &logs, QSize size = {1000, 800});
    // Opens the log in `row` with a left click, as a user does, and waits until it is all in.
    void open(int row) const;
    // A left click on one of the image buttons, and the wait until what it started has ended.
    void click(const char *buttonName) const;
    // Waits until the command a click started (a deletion, a print) has ended.
    [[nodiscard]] bool waitUntilIdle() const;
    [[nodiscard]] QStringList listed() const { return listedNames(*fileList(*w)); }
};

} // namespace ltkw::test
