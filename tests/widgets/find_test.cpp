#include "logbook/LTKW_Res.h"
#include "logbook/find_bar.h"
#include "viewer.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

#include <string_view>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using ltkw::test::button;
using ltkw::test::control;
using ltkw::test::fileList;
using ltkw::test::Logs;
using ltkw::test::memo;
using Viewer = ltkw::test::ShownViewer;

namespace {

ltkw::FindBar *findBar(const Viewer &v) { return control<ltkw::FindBar>(*v.w, "FindBar"); }
QLineEdit *findEdit(const Viewer &v) { return control<QLineEdit>(*v.w, "Zoeken"); }

void press(QKeySequence key) { QTest::keySequence(QApplication::focusWidget(), key); }

// Waits until the bar has found and counted.
void settle(const Viewer &v) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !findBar(v)->busy(); }, 5000));
    QCoreApplication::processEvents(); // the marks follow at once
}

// Types text as a keyboard would, one key a character, including characters beyond ASCII.
void typeInBar(const Viewer &v, const QString &text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(findEdit(v), &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(findEdit(v), &release);
    }
    settle(v);
}

// What finding may not touch.
struct MemoState {
    QString text;
    bool modified;
    int undoSteps;
    explicit MemoState(const QPlainTextEdit &m)
        : text(m.toPlainText()), modified(m.document()->isModified()),
          undoSteps(m.document()->availableUndoSteps()) {}
    bool operator==(const MemoState &) const = default;
};

std::string lines(int count, const std::map<int, std::string> &special) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const auto it = special.find(i);
        text += it != special.end() ? it->second : "regel " + std::to_string(i);
        text += "\r\n";
    }
    return text;
}

// Ctrl+F, typing, Enter and F3 forward, Shift+Enter and Shift+F3 back, round the ends with a
// word in the bar, Escape back to the memo with the match selected. The log is held in
// paragraphs of 64 lines: lines 63 and 64 lie on both sides of a paragraph boundary.
TEST(Find, TypingFindsAndKeysStepThroughAndRoundTheEnds) {
    Viewer v(Logs{
        {"a.log",
         lines(200,
               {{10, "een Appel"}, {63, "nog een appel"}, {64, "appeltaart"}, {150, "APPEL!"}})}});
    v.open(0);
    const MemoState before(*memo(*v.w));
    const QString plain = memo(*v.w)->toPlainText();
    std::vector<qsizetype> at;
    for (qsizetype i = plain.indexOf("appel", 0, Qt::CaseInsensitive); i >= 0;
         i = plain.indexOf("appel", i + 5, Qt::CaseInsensitive))
        at.push_back(i);
    ASSERT_EQ(at.size(), 4u);
    const auto selectedAt = [&] {
        const QTextCursor c = memo(*v.w)->textCursor();
        return c.selectedText().compare("appel", Qt::CaseInsensitive) == 0 ? c.selectionStart()
                                                                           : -1;
    };

    ASSERT_EQ(QApplication::focusWidget(), fileList(*v.w)); // Ctrl+F from the list
    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    ASSERT_TRUE(findBar(v)->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), findEdit(v));
    EXPECT_EQ(findEdit(v)->placeholderText(), QStringLiteral("Zoeken"));
    typeInBar(v, "ap");
    EXPECT_EQ(selectedAt(), -1); // "ap" is found, but it is no "appel" yet
    typeInBar(v, "pel");
    EXPECT_EQ(selectedAt(), at[0]);
    EXPECT_EQ(findBar(v)->countText(), QStringLiteral("1 van 4"));

    struct Step {
        const char *how;
        QKeySequence key;
        int match;
        const char *wrap;
    };
    for (const Step &s : {Step{"Enter", QKeySequence(Qt::Key_Return), 1, ""},
                          Step{"F3", QKeySequence(Qt::Key_F3), 2, ""},
                          Step{"Enter", QKeySequence(Qt::Key_Enter), 3, ""},
                          Step{"F3 at the end", QKeySequence(Qt::Key_F3), 0, "vanaf het begin"},
                          Step{"Shift+Enter at the start", QKeySequence(Qt::SHIFT | Qt::Key_Return),
                               3, "vanaf het einde"},
                          Step{"Shift+F3", QKeySequence(Qt::SHIFT | Qt::Key_F3), 2, ""}}) {
        SCOPED_TRACE(s.how);
        press(s.key);
        settle(v);
        EXPECT_EQ(selectedAt(), at[static_cast<std::size_t>(s.match)]);
        EXPECT_EQ(findBar(v)->countText(), QStringLiteral("%1 van 4").arg(s.match + 1));
        EXPECT_EQ(findBar(v)->wrapText(), QString::fromUtf8(s.wrap));
        // A screen reader hears the same in the field, where the keyboard stays.
        const QString wrap = QString::fromUtf8(s.wrap);
        EXPECT_EQ(
            QAccessible::queryAccessibleInterface(findEdit(v))->text(QAccessible::Description),
            QStringLiteral("%1 van 4").arg(s.match + 1) +
                (wrap.isEmpty() ? QString() : QStringLiteral(", ") + wrap));
    }
    EXPECT_TRUE(memo(*v.w)->extraSelections().size() >= 1); // the match on screen is marked

    press(QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(findBar(v)->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), fileList(*v.w)); // back where Ctrl+F came from
    EXPECT_EQ(selectedAt(), at[2]);
    EXPECT_TRUE(memo(*v.w)->extraSelections().isEmpty());
    EXPECT_TRUE(button(*v.w, "Terug")->isVisible()); // this Escape closed the bar only
    EXPECT_TRUE(MemoState(*memo(*v.w)) == before);

    // Tab still goes between the list and the memo only.
    QTest::keyClick(fileList(*v.w), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), memo(*v.w));
    QTest::keyClick(memo(*v.w), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), fileList(*v.w));

    // In the list view there is nothing to find in.
    press(QKeySequence(Qt::Key_Escape));
    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_FALSE(findBar(v)->isVisible());
}

// Typing on past what the log holds leaves no match of the shorter text selected: the caret
// stands where that match began, and taking the key back finds it there again.
TEST(Find, TextNotFoundLeavesNoEarlierMatchSelected) {
    Viewer v(Logs{{"a.log", lines(20, {{5, "een appel"}, {12, "appels"}})}});
    v.open(0);
    const qsizetype at = memo(*v.w)->toPlainText().indexOf("appel");
    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    typeInBar(v, "appel");
    ASSERT_EQ(memo(*v.w)->textCursor().selectedText(), QStringLiteral("appel"));
    ASSERT_EQ(memo(*v.w)->textCursor().selectionStart(), at);

    typeInBar(v, "z");
    EXPECT_EQ(findBar(v)->countText(), QStringLiteral("niet gevonden"));
    EXPECT_FALSE(memo(*v.w)->textCursor().hasSelection());
    EXPECT_EQ(memo(*v.w)->textCursor().position(), at);

    QTest::keyClick(findEdit(v), Qt::Key_Backspace);
    settle(v);
    EXPECT_EQ(memo(*v.w)->textCursor().selectedText(), QStringLiteral("appel"));
    EXPECT_EQ(memo(*v.w)->textCursor().selectionStart(), at);
    EXPECT_EQ(findBar(v)->countText(), QStringLiteral("1 van 2"));
}

// A screen reader says each of the bar's controls by its Dutch name, also the button whose face
// is a sign.
TEST(Find, ControlsAreNamed) {
    Viewer v(Logs{{"a.log", "regel\r\n"}});
    v.open(0);
    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(findEdit(v)->accessibleName(), QStringLiteral("Zoeken"));
    for (const char *name : {"vorige", "volgende", "sluiten"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(control<QToolButton>(*findBar(v), name)->accessibleName(),
                  QString::fromLatin1(name));
    }
    EXPECT_EQ(control<QToolButton>(*findBar(v), "sluiten")->text(), QStringLiteral("\u00d7"));
}

// Case never matters; accents matter only when typed.
TEST(Find, AccentsAreIgnoredUnlessTyped) {
    Viewer v(Logs{{"a.log", "ideeën ideeen IDEEËN\r\nÉén een één CAFÉ café cafe\r\n"}});
    v.open(0);
    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    const struct {
        const char *typed;
        const char *count;
    } cases[] = {
        {"ideeen", "1 van 3"},     {"IDEEËN", "1 van 2"},        {"een", "1 van 6"},
        {"één", "1 van 2"},        {"Café", "1 van 2"},          {"cafe", "1 van 3"},
        {"cafè", "niet gevonden"}, {"ideeën!", "niet gevonden"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        findEdit(v)->clear();
        memo(*v.w)->moveCursor(QTextCursor::Start);
        typeInBar(v, QString::fromUtf8(c.typed));
        EXPECT_EQ(findBar(v)->countText(), QString::fromUtf8(c.count));
    }
}

// An empty memo finds nothing; text typed into the memo is found at once, and finding leaves
// its edits, its modified flag and its undo history alone.
TEST(Find, EmptyAndEditedMemo) {
    Viewer v(Logs{{"leeg.log", ""}});
    v.open(0);
    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    typeInBar(v, "kat");
    EXPECT_EQ(findBar(v)->countText(), QStringLiteral("niet gevonden"));

    memo(*v.w)->setFocus();
    QTest::keyClicks(memo(*v.w), "de kat en de KAT");
    settle(v);
    const MemoState edited(*memo(*v.w));
    ASSERT_TRUE(edited.modified);
    EXPECT_EQ(findBar(v)->countText(), QStringLiteral("2 gevonden")); // the caret is no match
    press(QKeySequence(Qt::Key_F3));
    settle(v);
    EXPECT_EQ(memo(*v.w)->textCursor().selectionStart(), 3);
    EXPECT_EQ(findBar(v)->countText(), QStringLiteral("1 van 2"));
    EXPECT_EQ(findBar(v)->wrapText(), QStringLiteral("vanaf het begin"));
    press(QKeySequence(Qt::Key_F3));
    settle(v);
    EXPECT_EQ(memo(*v.w)->textCursor().selectedText(), QStringLiteral("KAT"));
    EXPECT_TRUE(MemoState(*memo(*v.w)) == edited);
}

// A match that the memo shows over two screen lines is found whole.
TEST(Find, AcrossAWrap) {
    Viewer v(Logs{{"a.log", ""}});
    v.open(0);
    QPlainTextEdit &m = *memo(*v.w);
    m.setPlainText(QString(3000, 'x'));
    QCoreApplication::processEvents();
    QTextLayout *layout = m.document()->firstBlock().layout();
    ASSERT_GT(layout->lineCount(), 1);
    const int wrapAt = layout->lineAt(0).textLength();
    m.setPlainText(QString(wrapAt - 4, 'x') + "zoekwoord" + QString(3000, 'x'));
    QCoreApplication::processEvents();
    const int start = wrapAt - 4;
    layout = m.document()->firstBlock().layout();
    ASSERT_NE(layout->lineForTextPosition(start).lineNumber(),
              layout->lineForTextPosition(start + 8).lineNumber())
        << "the word must straddle the wrap";

    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    typeInBar(v, "Zoekwoord");
    EXPECT_EQ(m.textCursor().selectionStart(), start);
    EXPECT_EQ(m.textCursor().selectedText(), QStringLiteral("zoekwoord"));
    EXPECT_EQ(findBar(v)->countText(), QStringLiteral("1 van 1"));
}

// The matches on screen are marked, and only those: a log of 2,000 matching lines marks a
// screenful.
TEST(Find, MarksTheMatchesOnScreen) {
    std::string log;
    for (int i = 0; i < 2000; ++i)
        log += "woord " + std::to_string(i) + "\r\n";
    Viewer v(Logs{{"a.log", log}});
    v.open(0);
    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    typeInBar(v, "WOORD");
    QCoreApplication::processEvents();
    const auto marks = memo(*v.w)->extraSelections();
    EXPECT_GT(marks.size(), 5);
    EXPECT_LT(marks.size(), 100);
    for (const auto &mark : marks)
        EXPECT_EQ(mark.cursor.selectedText(), QStringLiteral("woord"));
    EXPECT_EQ(findBar(v)->countText(), QStringLiteral("1 van 2.000"));
}

// The game starts a new session in the shown log while the bar marks its matches: the log is
// read into a new document, and the marks and the count held positions in the old one (the
// next marking asked Qt for the rectangles of cursors into a deleted document and crashed).
// Each way the game writes a log anew: the memo shows the new text, the count is the new
// text's, and scrolling and stepping mark and select within it.
TEST(Find, TheLogWrittenAnewWhileMatchesAreMarked) {
    const std::string before = lines(200, {{10, "appel"}, {70, "appel"}, {120, "appel"}});
    const std::string after =
        lines(300, {{5, "appel"}, {6, "appel"}, {250, "appel"}, {299, "appel"}});
    // The first 100 lines, two of the matches.
    std::size_t cut = 0;
    for (int i = 0; i < 100; ++i)
        cut = before.find("\r\n", cut) + 2;
    const struct {
        const char *how;
        std::function<void(const ltkw::test::WorkingDirectory &)> change;
        std::string shown;
    } ways[] = {
        {"cut short and written anew", [&](const auto &wd) { wd.write("Logboek/a.log", after); },
         after},
        {"renamed over",
         [&](const auto &wd) {
             wd.write("Logboek/a.log.new", after);
             ASSERT_TRUE(::rename(QFile::encodeName(wd.file("Logboek/a.log.new")).constData(),
                                  QFile::encodeName(wd.file("Logboek/a.log")).constData()) == 0);
         },
         after},
        {"removed and written again",
         [&](const auto &wd) {
             ASSERT_TRUE(QFile::remove(wd.file("Logboek/a.log")));
             wd.write("Logboek/a.log", after);
         },
         after},
        {"shrunk",
         [&](const auto &wd) {
             ASSERT_TRUE(QFile::resize(wd.file("Logboek/a.log"), static_cast<qint64>(cut)));
         },
         before.substr(0, cut)},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        Viewer v(Logs{{"a.log", before}});
        v.open(0);
        ltkw::Memo *m = memo(*v.w);
        press(QKeySequence(Qt::CTRL | Qt::Key_F));
        typeInBar(v, "appel");
        ASSERT_EQ(findBar(v)->countText(), QStringLiteral("1 van 3"));
        ASSERT_FALSE(m->extraSelections().isEmpty());
        press(QKeySequence(Qt::SHIFT | Qt::Key_F3)); // round the start, to the last match
        settle(v);
        ASSERT_EQ(findBar(v)->wrapText(), QStringLiteral("vanaf het einde"));

        way.change(v.wd);
        const QString shown =
            QString::fromStdString(way.shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m->toPlainText() == shown; }, 5000));
        const auto count = static_cast<int>(shown.count(QStringLiteral("appel")));
        settle(v);
        EXPECT_EQ(findBar(v)->countText(), QStringLiteral("%1 gevonden").arg(count));
        EXPECT_EQ(findBar(v)->wrapText(), QString()) << "a step in the old text is no answer";

        m->verticalScrollBar()->setValue(m->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        press(QKeySequence(Qt::Key_F3));
        settle(v);
        EXPECT_EQ(m->textCursor().selectedText(), QStringLiteral("appel"));
        EXPECT_EQ(findBar(v)->countText(), QStringLiteral("1 van %1").arg(count));
        press(QKeySequence(Qt::SHIFT | Qt::Key_F3));
        settle(v);
        EXPECT_EQ(findBar(v)->countText(), QStringLiteral("%1 van %1").arg(count));
        EXPECT_EQ(m->textCursor().selectedText(), QStringLiteral("appel"));
        for (const auto &mark : m->extraSelections()) {
            EXPECT_EQ(mark.cursor.document(), m->document());
            EXPECT_EQ(mark.cursor.selectedText(), QStringLiteral("appel"));
        }
    }
}

// Closing the bar gives the keyboard back to where it was before Ctrl+F: from the covered list,
// the arrow keys go on loading logs.
TEST(Find, ClosingGivesTheKeyboardBackToWhereItWas) {
    const Logs logs{{"a.log", "een appel"}, {"b.log", "twee"}};
    for (const char *close : {"Esc", "the close button"}) {
        SCOPED_TRACE(close);
        Viewer v(logs);
        press(QKeySequence(Qt::Key_Down)); // opens a.log; the list keeps the keyboard
        ASSERT_EQ(QApplication::focusWidget(), fileList(*v.w));
        press(QKeySequence(Qt::CTRL | Qt::Key_F));
        typeInBar(v, "appel");
        if (std::string_view(close) == "Esc")
            press(QKeySequence(Qt::Key_Escape));
        else
            QTest::mouseClick(control<QToolButton>(*v.w, "sluiten"), Qt::LeftButton);
        EXPECT_FALSE(findBar(v)->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), fileList(*v.w));
        press(QKeySequence(Qt::Key_Down));
        EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("twee"));

        // From the memo, back to the memo.
        memo(*v.w)->setFocus();
        press(QKeySequence(Qt::CTRL | Qt::Key_F));
        press(QKeySequence(Qt::Key_Escape));
        EXPECT_EQ(QApplication::focusWidget(), memo(*v.w));
    }
}

} // namespace
