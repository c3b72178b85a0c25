#include "logbook/LTKW_Res.h"
#include "viewer.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using ltkw::test::button;
using ltkw::test::control;
using ltkw::test::DialogAnswers;
using ltkw::test::fileList;
using ltkw::test::Logs;
using ltkw::test::memo;
using ltkw::test::PressedDialogs;
using Viewer = ltkw::test::ShownViewer;

namespace {

void press(const QKeySequence &key) { QTest::keySequence(QApplication::focusWidget(), key); }

QString accessibleDescription(QWidget *widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

// Each key does what a left click on its button does: the button is pressed while the action's
// dialog shows, and back in place after it.
TEST(Keys, EachActionKeyClicksItsButton) {
    Viewer v(Logs{{"a.log", "een"}});
    v.open(0);
    memo(*v.w)->setFocus(); // the memo edits with many keys; these are not among them
    struct Case {
        const char *key;
        const char *button;
        QPoint at;
        const char *dialog; // the title of the dialog the action shows
    };
    for (const Case &c : {Case{"Ctrl+S", "opnieuw_opslaan", {16, 413}, "Opnieuw opslaan"},
                          Case{"Ctrl+D", "verwijderen", {193, 413}, "Verwijderen van gegevens"},
                          Case{"Ctrl+P", "afdrukken", {370, 413}, "LTKW_LOG"}}) {
        SCOPED_TRACE(c.key);
        PressedDialogs pressed(*v.w, c.button);
        press(QKeySequence(QString::fromLatin1(c.key)));
        EXPECT_EQ(pressed.shown, QStringList{QString::fromLatin1(c.dialog)});
        EXPECT_EQ(pressed.pressedAt, c.at + QPoint(1, 1));
        EXPECT_EQ(button(*v.w, c.button)->pos(), c.at);
        EXPECT_EQ(accessibleDescription(button(*v.w, c.button)),
                  QStringLiteral("Sneltoets: ") + QString::fromLatin1(c.key));
    }
    EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("een"));
    EXPECT_FALSE(memo(*v.w)->document()->isModified());
    EXPECT_TRUE(QFile::exists(v.wd.file("Logboek/a.log")));
}

// A sighted user finds each button's key where a screen reader hears it: its tooltip, shown
// when the pointer rests on it, says the button's word and the key the description tells.
TEST(Keys, EachButtonsTooltipTellsTheKeyTheScreenReaderHears) {
    Viewer v(Logs{{"a.log", "een"}});
    v.open(0);
    const struct {
        const char *button;
        const char *word;
        const char *key;
    } cases[] = {
        {"opnieuw_opslaan", "opslaan als...", "Ctrl+S"},
        {"verwijderen", "verwijderen", "Ctrl+D"},
        {"afdrukken", "afdrukken", "Ctrl+P"},
        {"Stop", "stop", "Ctrl+Q"},
        {"Terug", "terug", "Esc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        ltkw::ImageButton *b = button(*v.w, c.button);
        const QString key = QStringLiteral("Sneltoets: ") + QString::fromLatin1(c.key);
        EXPECT_EQ(accessibleDescription(b), key);
        const QPoint inside(5, 5);
        QHelpEvent hover(QEvent::ToolTip, inside, b->mapToGlobal(inside));
        QApplication::sendEvent(b, &hover);
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
        EXPECT_EQ(QToolTip::text().toStdString(),
                  QStringLiteral("%1 (%2)").arg(QString::fromUtf8(c.word), key).toStdString());
        QToolTip::hideText();
    }
}

// The actions lie on the content view: in the list view their keys reach nothing, as the mouse
// cannot reach the covered buttons. Escape goes back, and only from the content view.
TEST(Keys, ActionKeysActOnlyOnTheContentViewAndEscapeGoesBack) {
    Viewer v(Logs{{"a.log", "een"}});
    DialogAnswers answers;
    answers.boxAnswer = QMessageBox::Yes;
    v.open(0);
    EXPECT_EQ(accessibleDescription(button(*v.w, "Terug")), QStringLiteral("Sneltoets: Esc"));

    QWidget *focus = QApplication::focusWidget();
    QPoint pressedAt;
    QObject::connect(button(*v.w, "Terug"), &ltkw::ImageButton::clicked, v.w.get(),
                     [&] { pressedAt = button(*v.w, "Terug")->pos(); });
    press(QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(button(*v.w, "Terug")->isVisible());
    EXPECT_EQ(pressedAt, QPoint(57, 64));
    EXPECT_EQ(button(*v.w, "Terug")->pos(), QPoint(56, 63));
    EXPECT_EQ(QApplication::focusWidget(), focus); // going back moves no focus

    for (const char *key : {"Ctrl+S", "Ctrl+D", "Ctrl+P", "Esc"})
        press(QKeySequence(QString::fromLatin1(key)));
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(answers.fileDialogs, 0);
    EXPECT_TRUE(QFile::exists(v.wd.file("Logboek/a.log")));
    EXPECT_EQ(v.listed(), QStringList{"a.log"});
    EXPECT_EQ(fileList(*v.w)->selectedItems().size(), 1);
}

// The list as a native list box takes keys: Enter opens the current log, as a double click
// opens a file; with no current row yet, End goes to the last log and the other moves to the
// first. The moves open what they select, as before.
TEST(Keys, EnterOpensTheCurrentLogAndEndStartsAtTheLast) {
    const Logs logs{{"a.log", "een"}, {"b.log", "twee"}, {"c.log", "drie"}};
    struct Case {
        const char *keys;
        QString shown;
    } cases[] = {
        {"End", QStringLiteral("drie")},
        {"Up", QStringLiteral("een")},
        {"Down", QStringLiteral("een")},
        {"Home", QStringLiteral("een")},
        // The current row moved without selecting (Ctrl): Enter opens it.
        {"Down, Ctrl+Down, Return", QStringLiteral("twee")},
        {"End, Ctrl+Up, Enter", QStringLiteral("twee")},
        // Back in the list view, the log shown opens again: edits give way to the file's text.
        {"Down, Tab, X, Esc, Shift+Tab, Return", QStringLiteral("een")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        Viewer v(logs);
        ASSERT_EQ(QApplication::focusWidget(), fileList(*v.w));
        for (const QString &key : QString::fromLatin1(c.keys).split(QStringLiteral(", ")))
            press(QKeySequence(key));
        EXPECT_EQ(memo(*v.w)->toPlainText(), c.shown);
        EXPECT_TRUE(button(*v.w, "Terug")->isVisible());
    }
}

// A screen reader selects an entry by its toggle action, which leaves the list's cursor where
// it was: Enter afterwards opens the entry shown selected, not the one the cursor last stood on.
TEST(Keys, EnterOpensTheLogAScreenReaderSelected) {
    Viewer v(Logs{{"a.log", "een"}, {"b.log", "twee"}, {"c.log", "drie"}});
    press(QKeySequence(QStringLiteral("Down"))); // the cursor on a.log, which opens
    press(QKeySequence(QStringLiteral("Esc")));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(fileList(*v.w));
    QAccessibleInterface *entry = nullptr;
    for (int i = 0; i < list->childCount() && entry == nullptr; ++i)
        if (list->child(i)->text(QAccessible::Name) == QStringLiteral("c.log"))
            entry = list->child(i);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->actionInterface(), nullptr);
    entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("drie"));
    press(QKeySequence(QStringLiteral("Esc")));
    ASSERT_EQ(QApplication::focusWidget(), fileList(*v.w));
    press(QKeySequence(QStringLiteral("Return")));
    EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("drie"));
}

TEST(Keys, CtrlQStopsFromEitherView) {
    Viewer v(Logs{{"a.log", "een"}});
    EXPECT_EQ(accessibleDescription(button(*v.w, "Stop")), QStringLiteral("Sneltoets: Ctrl+Q"));
    for (const bool content : {true, false}) {
        if (content)
            v.open(0);
        QTimer::singleShot(
            0, [&] { QTest::keySequence(v.w->focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_Q)); });
        QTimer::singleShot(1500, [] { QCoreApplication::exit(7); });
        EXPECT_EQ(QCoreApplication::exec(), 0) << (content ? "content view" : "list view");
        EXPECT_EQ(button(*v.w, "Stop")->pos(), QPoint(272, 63));
        ltkw::test::showViewer(*v.w); // ending the program closed the window
    }
}

// The window's commands, by their object names, with the keys they take.
const struct Command {
    const char *name;
    const char *key;
} kCommands[] = {{"saveAgain", "Ctrl+S"}, {"delete", "Ctrl+D"},
                 {"print", "Ctrl+P"},     {"back", ""},
                 {"stop", "Ctrl+Q"},      {"find", "Ctrl+F"},
                 {"findNext", "F3"},      {"findPrevious", "Shift+F3"},
                 {"escape", "Esc"}};

QAction *command(const TLog1 &w, const char *name) { return control<QAction>(w, name); }

std::string enabledCommands(const TLog1 &w) {
    QStringList enabled;
    for (const Command &c : kCommands)
        if (command(w, c.name)->isEnabled())
            enabled.append(QString::fromLatin1(c.name));
    return enabled.join(QLatin1Char(' ')).toStdString();
}

// A command is enabled where a user can reach it: the actions on the log and finding while the
// content panel lies in front (also in the window as built, without a log folder), back with a
// log opened from the list, Escape also while the find bar is open, wherever it was left open.
TEST(Commands, EachIsEnabledWhereAUserCanReachIt) {
    const QStringList onContent{"saveAgain", "delete",   "print",       "stop",
                                "find",      "findNext", "findPrevious"};
    {
        SCOPED_TRACE("built, without a log folder");
        Viewer built(Logs{});
        EXPECT_EQ(enabledCommands(*built.w), onContent.join(QLatin1Char(' ')).toStdString());
        for (const Command &c : kCommands)
            EXPECT_EQ(command(*built.w, c.name)->shortcut(),
                      QKeySequence(QString::fromLatin1(c.key)))
                << c.name;
    }

    Viewer v(Logs{{"a.log", "een"}});
    const QStringList all = onContent + QStringList{"back", "escape"};
    const struct Step {
        const char *what;
        std::function<void()> act;
        QStringList enabled;
    } steps[] = {
        {"the list view", [] {}, {"stop"}},
        {"a log opened", [&] { v.open(0); }, all},
        {"the find bar opened", [&] { press(QKeySequence(Qt::CTRL | Qt::Key_F)); }, all},
        {"back by the mouse, the bar left open", [&] { v.click("Terug"); }, {"stop", "escape"}},
        {"the bar closed by its own button",
         [&] { control<QToolButton>(*v.w, "sluiten")->click(); },
         {"stop"}},
        {"a log opened again", [&] { v.open(0); }, all},
        {"Escape back to the list", [&] { press(QKeySequence(Qt::Key_Escape)); }, {"stop"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QStringList expected;
        for (const Command &c : kCommands)
            if (step.enabled.contains(QString::fromLatin1(c.name)))
                expected.append(QString::fromLatin1(c.name));
        EXPECT_EQ(enabledCommands(*v.w), expected.join(QLatin1Char(' ')).toStdString());
    }
}

// A key, a screen reader's press and a click on the button run the same command: each shows
// its dialog once, with the button pressed while it shows; the key acts wherever the focus is.
// In the list view the key and the screen reader's press reach nothing, as the mouse cannot
// reach the covered button.
TEST(Commands, KeyScreenReaderAndClickReachTheSameCommand) {
    Viewer v(Logs{{"a.log", "een"}});
    v.open(0);
    const auto screenReaderPress = [&](const char *name) {
        QAccessible::queryAccessibleInterface(button(*v.w, name))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
    };
    const struct Route {
        const char *how;
        std::function<void(const Command &, const char *button)> act;
    } routes[] = {
        {"key, focus in the list",
         [&](const Command &c, const char *) {
             fileList(*v.w)->setFocus();
             press(QKeySequence(QString::fromLatin1(c.key)));
         }},
        {"key, focus in the memo",
         [&](const Command &c, const char *) {
             memo(*v.w)->setFocus();
             press(QKeySequence(QString::fromLatin1(c.key)));
         }},
        {"key, focus in the find bar",
         [&](const Command &c, const char *) {
             press(QKeySequence(Qt::CTRL | Qt::Key_F));
             ASSERT_EQ(QApplication::focusWidget(), control<QLineEdit>(*v.w, "Zoeken"));
             press(QKeySequence(QString::fromLatin1(c.key)));
         }},
        {"screen reader", [&](const Command &, const char *b) { screenReaderPress(b); }},
        {"click", [&](const Command &, const char *b) { v.click(b); }},
    };
    const struct {
        Command command;
        const char *button;
        QPoint at;
        const char *dialog;
    } buttons[] = {{{"saveAgain", "Ctrl+S"}, "opnieuw_opslaan", {16, 413}, "Opnieuw opslaan"},
                   {{"delete", "Ctrl+D"}, "verwijderen", {193, 413}, "Verwijderen van gegevens"},
                   {{"print", "Ctrl+P"}, "afdrukken", {370, 413}, "LTKW_LOG"}};
    for (const auto &b : buttons) {
        for (const Route &route : routes) {
            SCOPED_TRACE(std::string(b.button) + ", " + route.how);
            PressedDialogs pressed(*v.w, b.button);
            route.act(b.command, b.button);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !pressed.shown.isEmpty(); }, 5000));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            EXPECT_EQ(pressed.shown, QStringList{QString::fromLatin1(b.dialog)});
            EXPECT_EQ(pressed.pressedAt, b.at + QPoint(1, 1));
            EXPECT_EQ(button(*v.w, b.button)->pos(), b.at);
        }
    }
    ASSERT_TRUE(QFile::exists(v.wd.file("Logboek/a.log")));

    v.click("Terug");
    DialogAnswers answers;
    answers.boxAnswer = QMessageBox::Yes;
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.button);
        press(QKeySequence(QString::fromLatin1(b.command.key)));
        screenReaderPress(b.button);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); // the press runs queued
        EXPECT_EQ(button(*v.w, b.button)->pos(), b.at);
    }
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(answers.fileDialogs, 0);
    EXPECT_TRUE(QFile::exists(v.wd.file("Logboek/a.log")));
}

// In the list view the keys of the commands on the log reach nothing, wherever the focus was
// left: in the list, or in the memo or the find bar that the list covers.
TEST(Commands, KeysOfDisabledCommandsChangeNothingWhereverTheFocusIs) {
    Viewer v(Logs{{"a.log", "een twee"}, {"b.log", "drie"}});
    v.open(0);
    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    auto *findEdit = control<QLineEdit>(*v.w, "Zoeken");
    findEdit->setText(QStringLiteral("twee"));
    v.click("Terug");
    DialogAnswers answers;
    answers.boxAnswer = QMessageBox::Yes;
    answers.saveAs = v.wd.file("kopie.log");
    for (QWidget *focus : {static_cast<QWidget *>(fileList(*v.w)),
                           static_cast<QWidget *>(memo(*v.w)), static_cast<QWidget *>(findEdit)}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        focus->setFocus();
        memo(*v.w)->moveCursor(QTextCursor::Start);
        findEdit->setCursorPosition(0);
        for (const char *key : {"Ctrl+S", "Ctrl+D", "Ctrl+P", "Ctrl+F", "F3", "Shift+F3"})
            press(QKeySequence(QString::fromLatin1(key)));
        EXPECT_EQ(QApplication::focusWidget(), focus);
        EXPECT_EQ(fileList(*v.w)->currentRow(), 0);
        EXPECT_EQ(fileList(*v.w)->selectedItems().size(), 1);
        EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("een twee"));
        EXPECT_EQ(memo(*v.w)->textCursor().position(), 0);
        EXPECT_FALSE(memo(*v.w)->document()->isModified());
        EXPECT_EQ(findEdit->text(), QStringLiteral("twee"));
        EXPECT_EQ(findEdit->cursorPosition(), 0);
        EXPECT_TRUE(button(*v.w, "Terug")->isHidden());
    }
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(answers.fileDialogs, 0);
    EXPECT_TRUE(QFile::exists(v.wd.file("Logboek/a.log")));
    EXPECT_FALSE(QFile::exists(answers.saveAs));
}

// While a dialog of the window is open, the window's keys act on nothing: they belong to the
// dialog.
TEST(Commands, NoKeyActsWhileADialogIsOpen) {
    Viewer v(Logs{{"a.log", "een"}});
    v.open(0);
    std::vector<std::unique_ptr<QSignalSpy>> triggered;
    for (const Command &c : kCommands)
        triggered.push_back(
            std::make_unique<QSignalSpy>(command(*v.w, c.name), &QAction::triggered));
    DialogAnswers answers;
    answers.boxAnswer = QMessageBox::No;
    bool open = false; // a key that acted would open the dialog again inside this one
    answers.onDialog = [&](QDialog &d) {
        if (std::exchange(open, true))
            return;
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        for (const char *key : {"Ctrl+S", "Ctrl+D", "Ctrl+P", "Ctrl+Q", "Ctrl+F", "F3", "Shift+F3"})
            QTest::keySequence(&d, QKeySequence(QString::fromLatin1(key)));
        d.hide();
    };
    press(QKeySequence(Qt::CTRL | Qt::Key_D));
    ASSERT_EQ(answers.boxes.size(), 1u);
    for (std::size_t i = 0; i < triggered.size(); ++i)
        EXPECT_EQ(triggered[i]->count(), kCommands[i].name == std::string("delete") ? 1 : 0)
            << kCommands[i].name;
    EXPECT_TRUE(QFile::exists(v.wd.file("Logboek/a.log")));
}

} // namespace
