#include "logbook/LTKW_Res.h"
#include "viewer.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using ltkw::test::button;
using ltkw::test::DialogAnswers;
using ltkw::test::fileList;
using ltkw::test::Logs;
using ltkw::test::memo;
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
        DialogAnswers answers;
        answers.boxAnswer = QMessageBox::No;
        QStringList shown;
        QPoint pressedAt;
        answers.onDialog = [&](QDialog &d) {
            shown.append(d.windowTitle());
            pressedAt = button(*v.w, c.button)->pos();
        };
        press(QKeySequence(QString::fromLatin1(c.key)));
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.dialog)});
        EXPECT_EQ(pressedAt, c.at + QPoint(1, 1));
        EXPECT_EQ(button(*v.w, c.button)->pos(), c.at);
        EXPECT_EQ(accessibleDescription(button(*v.w, c.button)),
                  QStringLiteral("Sneltoets: ") + QString::fromLatin1(c.key));
    }
    EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("een"));
    EXPECT_FALSE(memo(*v.w)->document()->isModified());
    EXPECT_TRUE(QFile::exists(v.wd.file("Logboek/a.log")));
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

} // namespace
