// A large log coming into the memo from the event loop: what a user does meanwhile acts on the
// whole log, and what stops the load leaves nothing of it behind.

#include "logbook/LTKW_Res.h"
#include "logbook/find_bar.h"
#include "logbook/shown_log.h"
#include "saved_log.h"
#include "viewer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using ltkw::test::button;
using ltkw::test::DialogAnswers;
using ltkw::test::fileList;
using ltkw::test::Logs;
using ltkw::test::memo;
using ltkw::test::ShownViewer;

// About 1 MB of lines of the game's kind, UTF-8, CR LF; the last line holds a word that no
// other does.
std::string largeLog() {
    std::string log;
    for (int i = 0; log.size() < 1'000'000; ++i) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "regel %06d: oefening letterkwast, woord \xC3\xA9\xC3\xA9n %d\r\n", i,
                      i % 10);
        log += line;
    }
    return log + "het slotwoord\r\n";
}

// What the memo's text saves as.
std::string saved(const TLog1 &w) { return memo(w)->bytes(); }

// A viewer over two logs, the large one opened and coming in, in slices of 4 KiB: many turns of
// the event loop.
struct Loading {
    DialogAnswers answers;
    std::string log = largeLog();
    std::string shownBefore; // what the memo held at a moment of the load
    ShownViewer v{Logs{{"a.log", "het kleine logboek\r\n"}, {"groot.log", log}}};
    TLog1 &w = *v.w;

    Loading() {
        w.setSliceBytes(4096);
        ltkw::test::clickRow(*fileList(w), 1);
    }
    // Whether the load is under way with part of the log shown.
    [[nodiscard]] bool midway() const {
        const int shown = memo(w)->document()->characterCount() - 1;
        return w.loading() && shown > 0 && static_cast<std::size_t>(shown) < log.size() / 2;
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString &text = {}) const {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(memo(w), &press);
    }
    void selectAllAndCopy() const {
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_C, Qt::ControlModifier);
    }
    // The clipboard holds the whole log, its line breaks as LF.
    void expectWholeLogCopied() const {
        QString expected = QString::fromUtf8(log);
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(QApplication::clipboard()->text(), expected);
    }
    // The game starts a new session: the large log is written beside it and renamed over it.
    void gameWritesTheLogAnew() {
        log = "Speler: Daan\r\n" + log.substr(0, 300'000);
        v.wd.write(QStringLiteral("Logboek/nieuw.tmp"), log);
        ASSERT_TRUE(QFile::remove(v.wd.file("Logboek/groot.log")));
        ASSERT_TRUE(QFile::rename(v.wd.file("Logboek/nieuw.tmp"), v.wd.file("Logboek/groot.log")));
    }
};

TEST(Load, TheFirstScreenShowsAtOnceAndTheRestFollowsFromTheEventLoop) {
    Loading l;
    ASSERT_TRUE(l.midway());
    EXPECT_EQ(l.w.currentLogPath(), l.v.wd.file("Logboek/groot.log").toUtf8());
    EXPECT_EQ(memo(l.w)->accessibleName(), QStringLiteral("groot.log"));
    // Moving through what is in, and the window's own keys, leave the load running.
    l.key(Qt::Key_PageDown);
    l.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(l.w.loading());
    ASSERT_TRUE(ltkw::test::waitUntilLoaded(l.w));
    EXPECT_EQ(saved(l.w), l.log);
    EXPECT_FALSE(memo(l.w)->document()->isModified());
    EXPECT_FALSE(memo(l.w)->document()->isUndoAvailable());
}

// Each thing a user may do while the log comes in, and what it must leave.
TEST(Load, WhatTheUserDoesMeanwhileActsOnTheWholeLog) {
    struct Case {
        const char *what;
        std::function<void(Loading &)> act;
        std::function<void(Loading &)> check;
    };
    const Case cases[] = {
        {"save",
         [](Loading &l) {
             l.answers.saveAs = l.v.wd.file(QStringLiteral("kopie.log"));
             l.v.click("opnieuw_opslaan");
         },
         [](Loading &l) { EXPECT_EQ(ltkw::test::readAll(l.answers.saveAs), l.log); }},
        {"delete",
         [](Loading &l) {
             l.answers.boxAnswer = QMessageBox::Yes;
             l.v.click("verwijderen");
         },
         [](Loading &l) {
             EXPECT_FALSE(QFile::exists(l.v.wd.file("Logboek/groot.log")));
             EXPECT_FALSE(memo(l.w)->holdsText());
         }},
        {"find a word in the last line",
         [](Loading &l) {
             auto *bar = l.w.findChild<ltkw::FindBar *>();
             bar->open();
             bar->search(QStringLiteral("slotwoord"));
             ASSERT_TRUE(QTest::qWaitFor([bar] { return !bar->busy(); }));
         },
         [](Loading &l) {
             EXPECT_EQ(memo(l.w)->textCursor().selectedText(), QStringLiteral("slotwoord"));
             EXPECT_EQ(l.w.findChild<ltkw::FindBar *>()->countText(), QStringLiteral("1 van 1"));
         }},
        {"select all and copy", [](Loading &l) { l.selectAllAndCopy(); },
         [](Loading &l) { l.expectWholeLogCopied(); }},
        {"type at the caret", [](Loading &l) { l.key(Qt::Key_X, Qt::NoModifier, "X"); },
         [](Loading &l) {
             EXPECT_EQ(saved(l.w), "X" + l.log);
             EXPECT_TRUE(memo(l.w)->document()->isModified());
         }},
        {"go to the end", [](Loading &l) { l.key(Qt::Key_End, Qt::ControlModifier); },
         [](Loading &l) {
             EXPECT_EQ(memo(l.w)->textCursor().position(),
                       memo(l.w)->document()->characterCount() - 1);
         }},
        {"type where the caret was left at the end of what was in",
         [](Loading &l) {
             memo(l.w)->moveCursor(QTextCursor::End);
             l.shownBefore = saved(l.w);
             ASSERT_EQ(l.log.substr(0, l.shownBefore.size()), l.shownBefore);
             l.key(Qt::Key_Y, Qt::NoModifier, "Y");
         },
         [](Loading &l) {
             EXPECT_EQ(saved(l.w), l.shownBefore + "Y" + l.log.substr(l.shownBefore.size()));
         }},
        {"an input method takes back the character before the caret",
         [](Loading &l) {
             QTextCursor caret = memo(l.w)->textCursor();
             caret.setPosition(3);
             memo(l.w)->setTextCursor(caret);
             QInputMethodEvent input;
             input.setCommitString(QString(), -1, 1);
             QApplication::sendEvent(memo(l.w), &input);
         },
         [](Loading &l) { EXPECT_EQ(saved(l.w), l.log.substr(0, 2) + l.log.substr(3)); }},
        {"the game writes the log anew, then save",
         [](Loading &l) {
             l.gameWritesTheLogAnew();
             l.answers.saveAs = l.v.wd.file(QStringLiteral("kopie.log"));
             l.v.click("opnieuw_opslaan");
         },
         [](Loading &l) { EXPECT_EQ(ltkw::test::readAll(l.answers.saveAs), l.log); }},
        {"the game writes the log anew, then select all and copy",
         [](Loading &l) {
             l.gameWritesTheLogAnew();
             l.selectAllAndCopy();
         },
         [](Loading &l) { l.expectWholeLogCopied(); }},
        {"the game appends",
         [](Loading &l) {
             QFile file(l.v.wd.file("Logboek/groot.log"));
             ASSERT_TRUE(file.open(QIODevice::Append));
             ASSERT_EQ(file.write("nieuw een\r\nnieuw twee\r\n"), 23);
             file.close();
             l.log += "nieuw een\r\nnieuw twee\r\n";
             ASSERT_TRUE(ltkw::test::waitUntilLoaded(l.w));
             ASSERT_TRUE(QTest::qWaitFor([&l] { return saved(l.w) == l.log; }, 20000));
         },
         [](Loading &l) { EXPECT_FALSE(memo(l.w)->document()->isModified()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Loading l;
        ASSERT_TRUE(l.midway());
        c.act(l);
        EXPECT_FALSE(l.w.loading());
        c.check(l);
        EXPECT_TRUE(l.answers.errorTexts().isEmpty())
            << l.answers.errorTexts().join('\n').toStdString();
    }
}

// Another log, back to the list, closing the window: the load stops at once, and nothing of it
// comes after.
TEST(Load, WhatEndsTheLoadLeavesNothingOfIt) {
    struct Case {
        const char *what;
        std::function<void(Loading &)> act;
        std::string memoAfter; // as saved
    };
    const Case cases[] = {
        {"another log", [](Loading &l) { ltkw::test::clickRow(*fileList(l.w), 0); },
         "het kleine logboek\r\n"},
        {"back",
         [](Loading &l) {
             QTest::mouseClick(button(l.w, "Terug"), Qt::LeftButton, {}, QPoint(5, 5));
         },
         ""},
        {"closing the window", [](Loading &l) { l.w.close(); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Loading l;
        ASSERT_TRUE(l.midway());
        c.act(l);
        EXPECT_FALSE(l.w.loading());
        EXPECT_TRUE(l.w.findChildren<ltkw::LoadJob *>().isEmpty());
        // Whatever the event loop had still to do for the load: nothing.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(saved(l.w), c.memoAfter);
        EXPECT_TRUE(l.answers.errorTexts().isEmpty());
    }
}

// A load stopped half way gives the memo back as it was: the log shown before, with its edits,
// its caret and how far it was scrolled.
TEST(Load, AStoppedLoadGivesBackTheLogShownBefore) {
    DialogAnswers answers;
    std::string small;
    for (int i = 0; i < 400; ++i)
        small += "regel " + std::to_string(i) + "\r\n";
    ShownViewer v{Logs{{"a.log", small}, {"groot.log", largeLog()}}};
    TLog1 &w = *v.w;
    w.setSliceBytes(4096);
    ltkw::test::clickRow(*fileList(w), 0);
    ASSERT_FALSE(w.loading());
    QTextCursor caret = memo(w)->textCursor();
    caret.setPosition(20);
    memo(w)->setTextCursor(caret);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("X"));
    QApplication::sendEvent(memo(w), &press);
    memo(w)->verticalScrollBar()->setValue(100);
    const std::string edited = saved(w);
    ASSERT_NE(edited, small);

    ltkw::test::clickRow(*fileList(w), 1);
    ASSERT_TRUE(w.loading());
    QTest::mouseClick(button(w, "Terug"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(w.loading());
    EXPECT_EQ(saved(w), edited);
    EXPECT_TRUE(memo(w)->document()->isModified());
    EXPECT_TRUE(memo(w)->document()->isUndoAvailable());
    EXPECT_EQ(memo(w)->textCursor().position(), 21);
    EXPECT_EQ(memo(w)->verticalScrollBar()->value(), 100);
    EXPECT_EQ(w.currentLogPath(), v.wd.file("Logboek/a.log").toUtf8());
    EXPECT_EQ(memo(w)->accessibleName(), QStringLiteral("a.log"));
}

// A log that grows past the memo's capacity while it comes in is refused as one too large at
// once: the memo and the shown log are as before it, and the list is in front.
TEST(Load, ALogGrowingPastTheCapacityMeanwhileIsRefusedAndLeavesTheMemoAsItWas) {
    Loading l;
    // The small log first, then the large one again, under a capacity it will outgrow.
    ltkw::test::clickRow(*fileList(l.w), 0);
    l.w.setMemoCapacity(l.log.size() + 100);
    ltkw::test::clickRow(*fileList(l.w), 1);
    ASSERT_TRUE(l.midway());
    QFile file(l.v.wd.file("Logboek/groot.log"));
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(std::string(200, 'x').c_str(), 200), 200);
    file.close();
    ASSERT_TRUE(ltkw::test::waitUntilLoaded(l.w));
    // Told once the event loop is back from the load's turn.
    ASSERT_TRUE(QTest::qWaitFor([&l] { return !l.answers.errorTexts().isEmpty(); }));
    EXPECT_EQ(l.answers.errorTexts(), QStringList{QStringLiteral("Text exceeds memo capacity.")});
    EXPECT_EQ(saved(l.w), "het kleine logboek\r\n");
    EXPECT_EQ(l.w.currentLogPath(), l.v.wd.file("Logboek/a.log").toUtf8());
    EXPECT_TRUE(button(l.w, "Terug")->isHidden()); // the list view
    EXPECT_EQ(memo(l.w)->accessibleName(), QStringLiteral("a.log"));
}

// A log that shows its first part as UTF-8 and turns out to be Windows-1252 near its end is read
// again as what it is, on screen: the memo ends with the whole log as it is.
TEST(Load, ALogThatTurnsOutOtherwiseIsReadAgainWhole) {
    Loading l;
    l.log.insert(l.log.size() - 10, "\xE9"); // no UTF-8
    l.v.wd.write(QStringLiteral("Logboek/groot.log"), l.log);
    ltkw::test::clickRow(*fileList(l.w), 0);
    ltkw::test::clickRow(*fileList(l.w), 1);
    ASSERT_TRUE(l.midway());
    ASSERT_TRUE(ltkw::test::waitUntilLoaded(l.w));
    EXPECT_EQ(saved(l.w), l.log);
    EXPECT_EQ(memo(l.w)->loaded()->encoding, ltkw::LogEncoding::Windows1252);
    EXPECT_TRUE(memo(l.w)->toPlainText().startsWith(
        QStringLiteral("regel 000000: oefening letterkwast, woord \u00C3\u00A9\u00C3\u00A9n")));
}

} // namespace
