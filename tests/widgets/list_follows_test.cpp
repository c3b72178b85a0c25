#include "logbook/LTKW_Res.h"
#include "viewer.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using ltkw::test::button;
using ltkw::test::DialogAnswers;
using ltkw::test::fileList;
using ltkw::test::Logs;
using ltkw::test::memo;
using Viewer = ltkw::test::ShownViewer;

namespace {

QString selectedName(const Viewer &v) {
    const auto selected = fileList(*v.w)->selectedItems();
    return selected.size() == 1 ? selected[0]->text() : QString();
}

// Waits up to a second for the list to show `names`.
[[nodiscard]] bool listShows(const Viewer &v, const QStringList &names) {
    return QTest::qWaitFor([&] { return v.listed() == names; }, 1000);
}

void append(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(bytes);
}

// Logs made, removed and renamed by another program show in the list; the selected log stays
// selected, the shown log stays shown and nothing is opened (a load would give the memo a new
// document).
TEST(ListFollowsTheFolder, NewGoneAndRenamedLogsShowAndNothingOpens) {
    Viewer v(Logs{{"b.log", "bee"}, {"c.log", "cee"}, {"d.log", "dee"}});
    DialogAnswers answers;
    v.open(1);
    const QTextDocument *shown = memo(*v.w)->document();
    v.click("Terug");

    v.wd.write("Logboek/a.log", "nieuw");    // before everything: a new first row
    v.wd.write("Logboek/notities.txt", "x"); // no log
    ASSERT_TRUE(QFile::remove(v.wd.file("Logboek/b.log")));
    ASSERT_TRUE(QFile::rename(v.wd.file("Logboek/d.log"), v.wd.file("Logboek/E.LOG")));
    EXPECT_TRUE(listShows(v, {"a.log", "c.log", "E.LOG"})) << v.listed().join(' ').toStdString();

    EXPECT_EQ(selectedName(v), QStringLiteral("c.log"));
    EXPECT_EQ(memo(*v.w)->document(), shown);
    EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("cee"));
    EXPECT_FALSE(button(*v.w, "Terug")->isVisible());
    EXPECT_EQ(v.w->currentLogPath(), v.w->logFolder() + "/c.log");
    EXPECT_TRUE(answers.boxes.empty());

    // The new log opens like any other.
    v.open(0);
    EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("nieuw"));
}

// The shown log removed by another program: gone from the list, nothing selected, its text
// still on screen.
TEST(ListFollowsTheFolder, TheSelectedLogRemoved) {
    Viewer v(Logs{{"a.log", "een"}, {"b.log", "twee"}});
    DialogAnswers answers;
    v.open(1);
    ASSERT_TRUE(QFile::remove(v.wd.file("Logboek/b.log")));
    EXPECT_TRUE(listShows(v, {"a.log"}));
    EXPECT_TRUE(fileList(*v.w)->selectedItems().isEmpty());
    EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("twee"));
    EXPECT_TRUE(button(*v.w, "Terug")->isVisible());
    EXPECT_TRUE(answers.boxes.empty());
}

// A log that the game writes to while the list view has it selected: a refresh (another log
// made meanwhile) neither opens it again nor moves the selection; the memo follows the log.
TEST(ListFollowsTheFolder, AppendingToTheSelectedLogInTheListView) {
    Viewer v(Logs{{"a.log", "een\r\n"}, {"b.log", "twee"}});
    v.open(0);
    const QTextDocument *shown = memo(*v.w)->document();
    v.click("Terug");
    append(v.wd.file("Logboek/a.log"), "nog een regel\r\n");
    v.wd.write("Logboek/c.log", "drie");
    EXPECT_TRUE(listShows(v, {"a.log", "b.log", "c.log"}));
    EXPECT_EQ(selectedName(v), QStringLiteral("a.log"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return memo(*v.w)->toPlainText() == QStringLiteral("een\nnog een regel\n"); }, 1000));
    EXPECT_EQ(memo(*v.w)->document(), shown);
    EXPECT_FALSE(button(*v.w, "Terug")->isVisible());
}

// Many logs at once (a folder copied in) rebuild the list, keeping the selected name.
TEST(ListFollowsTheFolder, ManyNewLogsAtOnce) {
    Viewer v(Logs{{"m.log", "em"}});
    v.open(0);
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("log%1.log").arg(i, 3, 10, QLatin1Char('0'));
        v.wd.write(QStringLiteral("Logboek/") + name, "x");
        expected.append(name);
    }
    expected.append(QStringLiteral("m.log"));
    EXPECT_TRUE(listShows(v, expected));
    EXPECT_EQ(selectedName(v), QStringLiteral("m.log"));
    EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("em"));
}

} // namespace
