#include "logbook/LTKW_Res.h"
#include "viewer.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

// Waits for the list to show `names`, within a bound that a busy machine meets.
[[nodiscard]] bool listShows(const Viewer &v, const QStringList &names) {
    return QTest::qWaitFor([&] { return v.listed() == names; }, 5000);
}

void symlink(const QString &target, const QString &link) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0);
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
    v.wd.append("Logboek/a.log", "nog een regel\r\n");
    v.wd.write("Logboek/c.log", "drie");
    EXPECT_TRUE(listShows(v, {"a.log", "b.log", "c.log"}));
    EXPECT_EQ(selectedName(v), QStringLiteral("a.log"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return memo(*v.w)->toPlainText() == QStringLiteral("een\nnog een regel\n"); }, 5000));
    EXPECT_EQ(memo(*v.w)->document(), shown);
    EXPECT_FALSE(button(*v.w, "Terug")->isVisible());
}

// What comes into the folder is listed by the rules of the first listing: no hidden files, no
// folders, FIFOs or dangling links, any case of ".log"; a link counts by what it points to, also
// when its target comes or goes later without the link itself changing.
TEST(ListFollowsTheFolder, NewNamesAreListedByTheSameRules) {
    Viewer v(Logs{{"m.log", "em"}});
    const auto file = [&](const char *name) {
        return v.wd.file(QStringLiteral("Logboek/") + name);
    };
    v.wd.write("Logboek/.verborgen.log", "x");
    v.wd.write("Logboek/Hoofd.LoG", "x");
    QDir().mkpath(file("map.log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("pijp.log")).constData(), 0600), 0);
    symlink(QStringLiteral("m.log"), file("naar-m.log"));
    symlink(QStringLiteral("doel.txt"), file("later.log"));
    symlink(QStringLiteral("map.log"), file("naar-map.log"));
    EXPECT_TRUE(listShows(v, {"Hoofd.LoG", "m.log", "naar-m.log"}))
        << v.listed().join(' ').toStdString();

    v.wd.write("Logboek/doel.txt", "nu wel"); // the dangling link now points at a file
    EXPECT_TRUE(listShows(v, {"Hoofd.LoG", "later.log", "m.log", "naar-m.log"}))
        << v.listed().join(' ').toStdString();
    ASSERT_TRUE(QFile::remove(file("m.log"))); // and this link now dangles
    EXPECT_TRUE(listShows(v, {"Hoofd.LoG", "later.log"})) << v.listed().join(' ').toStdString();
}

// A folder that changes all the time (logs made and removed every 20 ms) still shows a new log
// while the storm goes on: a storm of notifications must not keep putting the re-read off. (How
// soon it shows is the benchmark's to say.)
TEST(ListFollowsTheFolder, AStormOfChangesDoesNotHoldTheListBack) {
    Viewer v(Logs{{"m.log", "em"}});
    int changes = 0;
    QTimer storm;
    storm.setInterval(20);
    QObject::connect(&storm, &QTimer::timeout, [&] {
        const QString path = v.wd.file(QStringLiteral("Logboek/storm%1.log").arg(changes++ % 2));
        if (!QFile::remove(path))
            QFile(path).open(QIODevice::WriteOnly);
    });
    storm.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes > 10; }, 5000));
    v.wd.write("Logboek/a.log", "nieuw");
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.listed().contains(QStringLiteral("a.log")); }, 5000))
        << v.listed().join(' ').toStdString();
}

// Many logs at once (a folder copied in, an old class's logs cleared away) rebuild the list,
// keeping the selected name.
TEST(ListFollowsTheFolder, ManyLogsAtOnce) {
    Logs logs{{"m.log", "em"}};
    for (int i = 0; i < 100; ++i)
        logs.emplace_back(QStringLiteral("oud%1.log").arg(i, 3, 10, QLatin1Char('0')), "x");
    Viewer v(logs);
    v.open(0);
    ASSERT_EQ(selectedName(v), QStringLiteral("m.log"));
    QStringList expected;
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("log%1.log").arg(i, 3, 10, QLatin1Char('0'));
        v.wd.write(QStringLiteral("Logboek/") + name, "x");
        expected.append(name);
    }
    expected.append(QStringLiteral("m.log"));
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(QFile::remove(v.wd.file(QStringLiteral("Logboek/") + logs[i + 1].first)));
    EXPECT_TRUE(listShows(v, expected)) << v.listed().join(' ').toStdString();
    EXPECT_EQ(selectedName(v), QStringLiteral("m.log"));
    EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("em"));

    // And back, a few at a time: row by row.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(QFile::remove(v.wd.file(QStringLiteral("Logboek/") + expected[i])));
    v.wd.write("Logboek/oud000.log", "x");
    expected.erase(expected.begin(), expected.begin() + 3);
    expected.append(QStringLiteral("oud000.log"));
    EXPECT_TRUE(listShows(v, expected)) << v.listed().join(' ').toStdString();
    EXPECT_EQ(selectedName(v), QStringLiteral("m.log"));
}

// After the list changes under it, row by row or rebuilt, the arrow keys go on from the shown
// log, and the shown name stays where it was on screen. A rebuild once left the current row on
// the first entry, so Down opened the first log instead of the next one.
TEST(ListFollowsTheFolder, TheListKeepsItsPlace) {
    const struct {
        const char *what;
        int before; // logs listed above the shown one at first
        int added;  // logs added above it
        int removed;
    } cases[] = {
        {"100 added at once (rebuilt)", 0, 100, 0},
        {"10 added (row by row)", 0, 10, 0},
        {"100 removed at once (rebuilt)", 100, 0, 100},
        {"10 removed (row by row)", 10, 0, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto above = [](const char *prefix, int i) {
            return QStringLiteral("%1%2.log").arg(QLatin1String(prefix)).arg(i, 3, 10, QChar('0'));
        };
        Logs logs;
        for (int i = 0; i < c.before; ++i)
            logs.emplace_back(above("oud", i), "x");
        logs.insert(logs.end(), {{"w1.log", "een"}, {"w2.log", "twee"}, {"w3.log", "drie"}});
        // Enough names below for the list to scroll as far as the shown one needs.
        for (int i = 0; i < 40; ++i)
            logs.emplace_back(above("z", i), "x");
        Viewer v(logs);
        TFileListBox &list = *fileList(*v.w);
        list.scrollToItem(list.item(c.before + 1));
        v.open(c.before + 1);
        ASSERT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("twee"));
        const int onScreen = list.visualItemRect(list.item(c.before + 1)).top();

        QStringList expected;
        for (int i = 0; i < c.added; ++i) {
            v.wd.write(QStringLiteral("Logboek/") + above("nieuw", i), "x");
            expected.append(above("nieuw", i));
        }
        for (int i = 0; i < c.before; ++i) {
            if (i < c.removed) {
                ASSERT_TRUE(QFile::remove(v.wd.file(QStringLiteral("Logboek/") + above("oud", i))));
            } else {
                expected.append(above("oud", i));
            }
        }
        expected << QStringLiteral("w1.log") << QStringLiteral("w2.log")
                 << QStringLiteral("w3.log");
        for (int i = 0; i < 40; ++i)
            expected.append(above("z", i));
        ASSERT_TRUE(listShows(v, expected)) << v.listed().join(' ').toStdString();
        const int shownRow = static_cast<int>(expected.indexOf(QStringLiteral("w2.log")));
        EXPECT_EQ(list.currentRow(), shownRow);
        if (c.added > 0) {
            EXPECT_EQ(list.visualItemRect(list.item(shownRow)).top(), onScreen);
        }

        QTest::keyClick(&list, Qt::Key_Down);
        EXPECT_EQ(memo(*v.w)->toPlainText().toStdString(), "drie");
        EXPECT_EQ(selectedName(v).toStdString(), "w3.log");
    }
}

// Rows are 16 pixels high, in the first listing and when the list adds them later, so a click
// lands on the row drawn there. Rows once took the font's height (15 pixels here).
TEST(ListFollowsTheFolder, RowsAreSixteenPixelsHigh) {
    Logs logs;
    for (int i = 0; i < 30; i += 2)
        logs.emplace_back(QStringLiteral("log%1.log").arg(i, 2, 10, QChar('0')), std::to_string(i));
    Viewer v(logs);
    for (int i = 1; i < 30; i += 2)
        v.wd.write(QStringLiteral("Logboek/log%1.log").arg(i, 2, 10, QChar('0')),
                   std::to_string(i));
    ASSERT_TRUE(QTest::qWaitFor([&] { return v.listed().size() == 30; }, 5000));
    TFileListBox &list = *fileList(*v.w);
    for (int row = 0; row < 30; ++row)
        EXPECT_EQ(list.visualItemRect(list.item(row)).height(), 16) << "row " << row;

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(40, 24 * 16 + 8));
    EXPECT_EQ(memo(*v.w)->toPlainText().toStdString(), "24");
}

} // namespace
