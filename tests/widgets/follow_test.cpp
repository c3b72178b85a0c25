// The shown log followed on disk while the memo holds no edits: what the game adds shows at the
// end, a replaced log is read again, an edited memo and a vanished log are left as they are.
// Which change is taken how is the core's to decide (logfollow_test); here, what the memo shows.

#include "logbook/LTKW_Res.h"
#include "logbook/log_watch.h"
#include "viewer.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

using ltkw::test::Logs;
using ltkw::test::memo;
using Viewer = ltkw::test::ShownViewer;

namespace {

// Waits for the memo to show `text`, within a bound that a busy machine meets.
[[nodiscard]] bool memoShows(const Viewer &v, const QString &text) {
    return QTest::qWaitFor([&] { return memo(*v.w)->toPlainText() == text; }, 5000);
}

// Makes a change on disk and waits until the window has followed the shown log after it: the
// watch told of a change, and the window, told first, has handled it.
[[nodiscard]] bool followed(const Viewer &v, const std::function<void()> &change) {
    QSignalSpy told(ltkw::test::control<ltkw::LogWatch>(*v.w, "LogWatch"),
                    &ltkw::LogWatch::logChanged);
    change();
    return QTest::qWaitFor([&] { return !told.isEmpty(); }, 5000);
}

// The watch polls everywhere while one lives, as where the log folder lies on a network.
struct PollEverywhere {
    PollEverywhere() { qputenv("LTKW_POLL_LOGS", "1"); }
    ~PollEverywhere() { qunsetenv("LTKW_POLL_LOGS"); }
    PollEverywhere(const PollEverywhere &) = delete;
    PollEverywhere &operator=(const PollEverywhere &) = delete;
};

// What is appended shows at the end, byte for byte as a save writes it, without making the
// memo modified or giving it anything to undo; the rest of a line shown goes on that line; a CR
// shown before and the LF that completes it are one line break.
TEST(FollowTheShownLog, AppendedLinesShow) {
    const struct {
        const char *name;
        std::string log;
        QByteArray appended;
        QString shown;
        std::string saved;
    } cases[] = {
        {"a line", "een\r\n", {"twee\r\n"}, "een\ntwee\n", "een\r\ntwee\r\n"},
        {"lines with LF and CR",
         "een\n",
         {"twee\ndrie\rvier\r\n"},
         "een\ntwee\ndrie\nvier\n",
         "een\r\ntwee\r\ndrie\r\nvier\r\n"},
        {"the end of the last line", "een\r\ntw", {"ee\r\n"}, "een\ntwee\n", "een\r\ntwee\r\n"},
        {"CR, then its LF", "een\r", {"\ntwee\r\n"}, "een\ntwee\n", "een\r\ntwee\r\n"},
        {"Windows-1252",
         "Ren\xe9\x65\r\n",
         {"\x80 5\r\n"},
         "Renée\n€ 5\n",
         "Ren\xe9\x65\r\n\x80 5\r\n"},
        {"UTF-8",
         "caf\xc3\xa9\r\n",
         {"na\xc3\xaf\x65\r\n"},
         "café\nnaïe\n",
         "caf\xc3\xa9\r\nna\xc3\xaf\x65\r\n"},
        {"up to a zero byte", "een\r\n", QByteArray("twee\r\n\0drie\r\n", 13), "een\ntwee\n",
         "een\r\ntwee\r\n"},
    };
    for (const auto &c : cases) {
        Viewer v(Logs{{"a.log", c.log}});
        v.open(0);
        ltkw::Memo *m = memo(*v.w);
        const QTextDocument *shown = m->document();
        m->moveCursor(QTextCursor::Start);
        v.wd.append("Logboek/a.log", c.appended);
        EXPECT_TRUE(memoShows(v, c.shown)) << c.name << ": " << m->toPlainText().toStdString();
        EXPECT_EQ(memo(*v.w)->bytes(), c.saved) << c.name;
        EXPECT_EQ(m->document(), shown) << c.name << ": appended, not read again";
        EXPECT_FALSE(m->document()->isModified()) << c.name;
        EXPECT_FALSE(m->document()->isUndoAvailable()) << c.name;
        EXPECT_EQ(m->textCursor().position(), 0) << c.name << ": the caret stays";
    }
}

// A view at the end stays at the end, as with tail -f; one scrolled elsewhere stays there.
TEST(FollowTheShownLog, AViewAtTheEndStaysAtTheEnd) {
    std::string log;
    for (int i = 0; i < 200; ++i)
        log += "regel " + std::to_string(i) + "\r\n";
    Viewer v(Logs{{"a.log", log}});
    v.open(0);
    QScrollBar *bar = memo(*v.w)->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int end = bar->maximum();
    QByteArray more;
    for (int i = 0; i < 50; ++i)
        more += "nog een regel\r\n";
    v.wd.append("Logboek/a.log", more);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > end; }, 5000));
    EXPECT_EQ(bar->value(), bar->maximum());

    // A line at a time, as a game writes: each shows, and the view goes along; also from a view
    // that Ctrl+End left at the end, which may be a line short of the scroll range's end.
    bar->setValue(0);
    memo(*v.w)->setFocus();
    QTest::keyClick(memo(*v.w), Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < 10; ++i) {
        const int lines = memo(*v.w)->document()->lineCount();
        v.wd.append("Logboek/a.log", "een regel\r\n");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return memo(*v.w)->document()->lineCount() > lines; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 5000))
            << "line " << i << ": " << bar->value() << " of " << bar->maximum();
    }

    bar->setValue(10);
    v.wd.append("Logboek/a.log", "en nog een\r\n");
    const int before = bar->maximum();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > before; }, 5000));
    EXPECT_EQ(bar->value(), 10);
}

// A memo with edits is never touched; a log replaced by other text is read again, by the same
// text it is not; a log that vanishes leaves the memo as it is, until it is written again.
TEST(FollowTheShownLog, EditsReplacementsAndVanishing) {
    Viewer v(Logs{{"a.log", "een\r\n"}});
    v.open(0);
    ltkw::Memo *m = memo(*v.w);

    m->moveCursor(QTextCursor::End);
    m->insertPlainText(QStringLiteral("eigen"));
    ASSERT_TRUE(followed(v, [&] { v.wd.append("Logboek/a.log", "twee\r\n"); }));
    EXPECT_EQ(m->toPlainText(), QStringLiteral("een\neigen"));

    v.open(0); // the edits are replaced by the log as it is now
    ASSERT_TRUE(memoShows(v, QStringLiteral("een\ntwee\n")));
    m->moveCursor(QTextCursor::End);
    const QTextDocument *shown = m->document();
    // The same text, other line breaks.
    ASSERT_TRUE(followed(v, [&] { v.wd.write("Logboek/a.log", "een\ntwee\n"); }));
    EXPECT_EQ(m->document(), shown);
    EXPECT_EQ(m->textCursor().position(), m->document()->characterCount() - 1);

    v.wd.write("Logboek/a.log", "iets anders\r\n");
    EXPECT_TRUE(memoShows(v, QStringLiteral("iets anders\n")));
    // A replacement by rename, as editors save: the new file is followed too.
    v.wd.write("Logboek/a.log.new", "nieuw\r\n");
    ASSERT_TRUE(QFile::rename(v.wd.file("Logboek/a.log.new"), v.wd.file("Logboek/a.log")) ||
                (QFile::remove(v.wd.file("Logboek/a.log")) &&
                 QFile::rename(v.wd.file("Logboek/a.log.new"), v.wd.file("Logboek/a.log"))));
    EXPECT_TRUE(memoShows(v, QStringLiteral("nieuw\n")));
    v.wd.append("Logboek/a.log", "en verder\r\n");
    EXPECT_TRUE(memoShows(v, QStringLiteral("nieuw\nen verder\n")));

    bool removed = false;
    const bool seen = followed(v, [&] { removed = QFile::remove(v.wd.file("Logboek/a.log")); });
    ASSERT_TRUE(removed);
    ASSERT_TRUE(seen);
    EXPECT_EQ(m->toPlainText(), QStringLiteral("nieuw\nen verder\n"));
    // Written again under its name after a while: another file, read and followed.
    v.wd.write("Logboek/a.log", "weer terug\r\n");
    EXPECT_TRUE(memoShows(v, QStringLiteral("weer terug\n")));
    v.wd.append("Logboek/a.log", "en verder\r\n");
    EXPECT_TRUE(memoShows(v, QStringLiteral("weer terug\nen verder\n")));
}

// A log written over in place, not cut short first, whose bytes before the old end happen to
// be what they were (game logs repeat their lines), is read again: it was once taken as an
// append, and the memo showed the old first line with the new last one, a text never on disk.
TEST(FollowTheShownLog, ALogWrittenOverInPlaceIsReadAgain) {
    std::string repeated;
    for (int i = 0; i < 10; ++i)
        repeated += "zelfde regel\r\n";
    Viewer v(Logs{{"a.log", "regel A\r\n" + repeated}});
    v.open(0);
    QFile log(v.wd.file("Logboek/a.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadWrite)); // no truncation, as dd conv=notrunc
    const std::string written = "regel B\r\n" + repeated + "zelfde regel\r\n";
    ASSERT_EQ(log.write(written.data(), static_cast<qint64>(written.size())),
              static_cast<qint64>(written.size()));
    log.close();
    EXPECT_TRUE(memoShows(
        v, QString::fromStdString(written).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))))
        << memo(*v.w)->toPlainText().toStdString();
}

// A text that grows past the memo's capacity is followed no further, as opening it would refuse
// it: the memo keeps what it shows, whole. A text that a zero byte ended is not followed past
// it either. Either log written anew with another text, within the capacity, is read again.
TEST(FollowTheShownLog, TextPastTheCapacityOrAZeroByteStops) {
    const struct {
        const char *name;
        QByteArray grown;
    } cases[] = {
        {"past the capacity", "twee\r\ndrie\r\nvier\r\n"},
        {"after a zero byte", QByteArray("\0twee\r\n", 7)},
    };
    for (const auto &c : cases) {
        Viewer v(Logs{{"a.log", "een\r\n"}});
        v.w->setMemoCapacity(16);
        v.open(0);
        ltkw::Memo *m = memo(*v.w);
        ASSERT_TRUE(followed(v, [&] { v.wd.append("Logboek/a.log", c.grown); })) << c.name;
        ASSERT_TRUE(followed(v, [&] { v.wd.append("Logboek/a.log", "vijf\r\n"); })) << c.name;
        EXPECT_EQ(m->toPlainText(), QStringLiteral("een\n")) << c.name;
        EXPECT_EQ(m->bytes(), "een\r\n") << c.name;

        v.wd.write("Logboek/a.log", "anders\r\n");
        EXPECT_TRUE(memoShows(v, QStringLiteral("anders\n"))) << c.name;
        v.wd.append("Logboek/a.log", "meer\r\n");
        EXPECT_TRUE(memoShows(v, QStringLiteral("anders\nmeer\n"))) << c.name;
    }
}

// Where inotify cannot see the log folder's changes, the watch polls them: a line appended to
// the shown log shows, a new log is listed, and the shown log replaced by rename or removed and
// written again is read again.
TEST(FollowTheShownLog, PolledLogsAreFollowedToo) {
    const PollEverywhere polling;
    Viewer v(Logs{{"a.log", "een\r\n"}});
    v.open(0);
    const auto *watch = ltkw::test::control<ltkw::LogWatch>(*v.w, "LogWatch");
    ASSERT_TRUE(watch->pollsFolder());
    ASSERT_TRUE(watch->pollsLog());

    v.wd.append("Logboek/a.log", "twee\r\n");
    EXPECT_TRUE(memoShows(v, QStringLiteral("een\ntwee\n")))
        << memo(*v.w)->toPlainText().toStdString();
    v.wd.write("Logboek/b.log", "bee\r\n");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return v.listed() == QStringList{QStringLiteral("a.log"), QStringLiteral("b.log")};
        },
        5000))
        << v.listed().join(' ').toStdString();

    v.wd.write("Logboek/a.log.new", "nieuw\r\n");
    ASSERT_TRUE(QFile::rename(v.wd.file("Logboek/a.log.new"), v.wd.file("Logboek/a.log")) ||
                (QFile::remove(v.wd.file("Logboek/a.log")) &&
                 QFile::rename(v.wd.file("Logboek/a.log.new"), v.wd.file("Logboek/a.log"))));
    EXPECT_TRUE(memoShows(v, QStringLiteral("nieuw\n")));
    ASSERT_TRUE(QFile::remove(v.wd.file("Logboek/a.log")));
    v.wd.write("Logboek/a.log", "weer terug\r\n");
    EXPECT_TRUE(memoShows(v, QStringLiteral("weer terug\n")));
    v.wd.append("Logboek/a.log", "en verder\r\n");
    EXPECT_TRUE(memoShows(v, QStringLiteral("weer terug\nen verder\n")));
}

// A pupil's name written by the game in Windows-1252 is no UTF-8: the log is followed by its own
// bytes, not by a name that went through a QString and came back otherwise, where the folder is
// watched as where it is polled.
TEST(FollowTheShownLog, ALogWhoseNameIsNoUtf8IsFollowed) {
    for (const bool polled : {false, true}) {
        SCOPED_TRACE(polled ? "polled" : "watched");
        std::optional<PollEverywhere> polling;
        if (polled)
            polling.emplace();
        Viewer v(Logs{{"a.log", "al\r\n"}});
        const std::string path =
            QFile::encodeName(v.wd.file("Logboek")).toStdString() + "/Jos\xe9.log";
        const auto append = [&](const char *bytes) {
            std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
        };
        append("een\r\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return v.listed().size() == 2; }, 5000));
        v.open(v.listed().indexOf(QStringLiteral("a.log")) == 0 ? 1 : 0);
        ASSERT_TRUE(memoShows(v, QStringLiteral("een\n")));
        append("twee\r\n");
        EXPECT_TRUE(memoShows(v, QStringLiteral("een\ntwee\n")))
            << memo(*v.w)->toPlainText().toStdString();
        // Written anew under its name, as the game starts a new lesson.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "nieuw\r\n";
        EXPECT_TRUE(memoShows(v, QStringLiteral("nieuw\n")))
            << memo(*v.w)->toPlainText().toStdString();
    }
}

} // namespace
