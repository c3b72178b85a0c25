// The characters a text document keeps as its own marks (U+2029, U+FDD0, U+FDD1) in logs opened
// and saved through the real window, edits around them, and what the clipboard gets.

#include "core/logslice.h"
#include "logbook/LTKW_Res.h"
#include "logbook/job_heap.h"
#include "logbook/log_printer.h"
#include "logbook/memo.h"
#include "saved_log.h"
#include "viewer.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>

using ltkw::test::button;
using ltkw::test::DialogAnswers;
using ltkw::test::fileList;
using ltkw::test::memo;
using ltkw::test::WorkingDirectory;

namespace {

const std::string kPs = "\xE2\x80\xA9";   // paragraph separator
const std::string kFdd0 = "\xEF\xB7\x90"; // the frame marks of a text document
const std::string kFdd1 = "\xEF\xB7\x91";
const std::string kLs = "\xE2\x80\xA8"; // line separator
const std::string kNbsp = "\xC2\xA0";
const std::string kReplacement = "\xEF\xBF\xBD"; // U+FFFD, which a mark looks like

std::string times(const std::string &piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

// This process's resident memory, in MiB.
double residentMib() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Types text the way a keyboard would.
void type(QWidget *widget, const QString &text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// A shown window over a log folder holding one log, and a save dialog that answers a file name.
struct Window {
    WorkingDirectory wd;
    bool folderMade = QDir(wd.path()).mkpath(QStringLiteral("Logboek")); // before the window
    DialogAnswers answers;
    TLog1 w;

    Window() { answers.saveAs = wd.file(QStringLiteral("opgeslagen.log")); }
    void open(const std::string &log, std::size_t sliceBytes = ltkw::kSliceBytes) {
        wd.write(QStringLiteral("Logboek/log.log"), log);
        w.setSliceBytes(sliceBytes);
        fileList(w)->reread();
        fileList(w)->setCurrentRow(0);
        ASSERT_TRUE(ltkw::test::waitUntilLoaded(w));
    }
    std::string save() {
        QTest::mouseClick(button(w, "opnieuw_opslaan"), Qt::LeftButton, {}, QPoint(5, 5));
        return ltkw::test::readAll(answers.saveAs);
    }
};

TEST(MemoMarks, LogsHoldingDocumentMarksOpenShowAndSaveByteForByte) {
    struct Case {
        const char *what;
        std::string log;
        int lines; // as the memo shows them and printing counts them; 0: wrapped, not counted
    };
    const Case cases[] = {
        {"a paragraph separator alone", kPs, 1},
        {"U+FDD0 alone", kFdd0, 1},
        {"U+FDD1 alone", kFdd1, 1},
        {"the three among words and CR LF",
         "een" + kPs + "twee\r\ndrie" + kFdd0 + "vier" + kFdd1 + "vijf\r\n", 2},
        {"beside line breaks of every kind", "\r\n" + kPs + "\r" + kFdd0 + "\n" + kFdd1 + "\r\n",
         4},
        {"beside line separators of the log's own",
         kLs + kPs + kFdd0 + kLs + kFdd1 + "x" + kLs + "\r\n" + kPs, 5},
        {"a log that is all paragraph separators", times(kPs, 30), 1},
        {"a log that is all U+FDD0", times(kFdd0, 30), 1},
        {"a log that is all U+FDD1", times(kFdd1, 30), 1},
        {"a long line of nothing but the three", times(kPs + kFdd0 + kFdd1, 20000), 0},
        {"many lines of them, grouped into paragraphs",
         times("a" + kPs + "b" + kFdd1 + "\r\n", 200), 200},
        // A character beyond U+FFFF is a pair whose second half may be what a mark stands in by.
        {"beside U+10000, U+10001 and U+10002",
         "\xF0\x90\x80\x80" + kPs + "\xF0\x90\x80\x81" + kFdd0 + "\xF0\x90\x80\x82" + kFdd1, 1},
        {"a Windows-1252 log, whose bytes are no marks", kPs + kFdd0 + "\xE9\r\n", 1},
    };
    Window win;
    ltkw::test::showViewer(win.w);
    for (const Case &c : cases) {
        // Small slices put every mark on a slice boundary somewhere; one slice takes it whole.
        for (const std::size_t sliceBytes :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, ltkw::kSliceBytes}) {
            SCOPED_TRACE(std::string(c.what) + ", slices of " + std::to_string(sliceBytes));
            win.open(c.log, sliceBytes);
            ltkw::Memo &m = *memo(win.w);
            if (c.lines > 0) {
                EXPECT_EQ(ltkw::memoLines(m).size(), c.lines);
            }
            // Lone CRs and LFs come back as CR LF; every other byte as it was.
            EXPECT_EQ(win.save(), ltkw::test::expectedSavedBytes(c.log));
        }
    }
    EXPECT_TRUE(win.answers.errorTexts().isEmpty());
}

TEST(MemoMarks, EachMarkShowsAsItsOwnCharacterOnItsLine) {
    Window win;
    ltkw::test::showViewer(win.w);
    win.open("een" + kPs + "twee\r\ndrie" + kFdd0 + "vier" + kFdd1 + "vijf\r\n");
    ltkw::Memo &m = *memo(win.w);
    // Two lines as the log has, each mark one character in its place, the three told apart.
    const QStringList lines = ltkw::memoLines(m);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 8);
    EXPECT_TRUE(lines[0].startsWith(u"een") && lines[0].endsWith(u"twee"));
    EXPECT_EQ(lines[1].size(), 14);
    EXPECT_TRUE(lines[1].startsWith(u"drie") && lines[1].endsWith(u"vijf"));
    EXPECT_EQ(lines[1].mid(5, 4), QStringLiteral("vier"));
    const QChar marks[] = {lines[0][3], lines[1][4], lines[1][9]};
    EXPECT_TRUE(marks[0] != marks[1] && marks[1] != marks[2] && marks[0] != marks[2]);
}

TEST(MemoMarks, EachMarkShowsUnderATintOfItsOwn) {
    Window win;
    ltkw::test::showViewer(win.w);
    win.open("a" + kPs + "b" + kFdd0 + "c" + kFdd1 + "d\r\n");
    ltkw::Memo &m = *memo(win.w);
    const QImage shown = m.viewport()->grab().toImage();
    // The colour in the middle of a character, near the top of its line.
    const auto colourAt = [&](int position) {
        QTextCursor c = m.textCursor();
        c.setPosition(position);
        const QRect left = m.cursorRect(c);
        c.setPosition(position + 1);
        const QRect right = m.cursorRect(c);
        return shown.pixelColor(QPoint((left.x() + right.x()) / 2, left.top() + 1) *
                                shown.devicePixelRatio());
    };
    const QColor plain = colourAt(0);
    const QColor marks[] = {colourAt(1), colourAt(3), colourAt(5)};
    EXPECT_EQ(plain, m.palette().color(QPalette::Base));
    EXPECT_TRUE(marks[0] != plain && marks[1] != plain && marks[2] != plain);
    EXPECT_TRUE(marks[0] != marks[1] && marks[1] != marks[2] && marks[0] != marks[2]);
    EXPECT_EQ(colourAt(2), plain);
}

TEST(MemoMarks, ALogWithMarksOpenedAgainKeepsCaretAndEdits) {
    // Tinting the marks is no edit: the same text opened again stays as it is.
    Window win;
    ltkw::test::showViewer(win.w);
    const std::string log = "een" + kPs + "twee\r\n" + kFdd0 + "drie\r\n";
    win.open(log);
    ltkw::Memo &m = *memo(win.w);
    QCoreApplication::processEvents();
    QTextCursor cursor = m.textCursor();
    cursor.setPosition(6);
    m.setTextCursor(cursor);
    win.open(log);
    EXPECT_EQ(m.textCursor().position(), 6);
    EXPECT_FALSE(m.document()->isModified());
}

TEST(MemoMarks, EditsAroundMarksSaveAsTheUserSeesThem) {
    Window win;
    ltkw::test::showViewer(win.w);
    win.open("a" + kPs + "b");
    ltkw::Memo &m = *memo(win.w);
    m.setFocus();
    QTextCursor cursor = m.textCursor();
    cursor.setPosition(2); // just after the mark
    m.setTextCursor(cursor);
    // Typed text next to a mark is plain text, a typed replacement character (as a mark
    // looks) among it.
    type(&m, QStringLiteral("x\uFFFD"));
    EXPECT_EQ(win.save(), "a" + kPs + "x" + kReplacement + "b");
    // A line break typed after the mark is a line break; Backspace takes the mark away.
    cursor.setPosition(2);
    m.setTextCursor(cursor);
    QTest::keyClick(&m, Qt::Key_Return);
    EXPECT_EQ(win.save(), "a" + kPs + "\r\nx" + kReplacement + "b");
    cursor.setPosition(2);
    m.setTextCursor(cursor);
    QTest::keyClick(&m, Qt::Key_Backspace);
    EXPECT_EQ(win.save(), "a\r\nx" + kReplacement + "b");
    // Pasting the three makes marks of them again, wherever they come from.
    QApplication::clipboard()->setText(QStringLiteral("<\u2029\uFDD0\uFDD1>"));
    cursor.movePosition(QTextCursor::End);
    m.setTextCursor(cursor);
    m.paste();
    EXPECT_EQ(win.save(), "a\r\nx" + kReplacement + "b<" + kPs + kFdd0 + kFdd1 + ">");
    // Undo takes the paste back.
    m.undo();
    EXPECT_EQ(win.save(), "a\r\nx" + kReplacement + "b");
}

// The memo's copy as a drag gets it.
struct DragSource : ltkw::Memo {
    using ltkw::Memo::createMimeDataFromSelection;
};

TEST(MemoClipboard, CopyCutAndDragGiveTheCharactersShown) {
    const std::string log = "10" + kNbsp + "km" + kPs + "\r\nnaar" + kFdd0 + kLs + "huis\r\n";
    const QString expected = QStringLiteral("10\u00A0km\u2029\nnaar\uFDD0\nhuis\n");
    Window win;
    ltkw::test::showViewer(win.w);
    win.open(log);
    ltkw::Memo &m = *memo(win.w);
    m.setFocus();
    m.selectAll();
    QTest::keyClick(&m, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    // Part of a line, from within one paragraph into the next.
    QTextCursor part = m.textCursor();
    part.setPosition(3);
    part.setPosition(7, QTextCursor::KeepAnchor);
    m.setTextCursor(part);
    QTest::keyClick(&m, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("km\u2029\n"));
    m.selectAll();
    QTest::keyClick(&m, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    EXPECT_FALSE(m.holdsText());

    DragSource source;
    source.setPlainText(QStringLiteral("10\u00A0km"));
    source.selectAll();
    const std::unique_ptr<QMimeData> dragged(source.createMimeDataFromSelection());
    EXPECT_EQ(dragged->text(), QStringLiteral("10\u00A0km"));
}

// AddressSanitizer, as GCC and clang each tell of it: its allocator holds freed memory back.
#if defined(__SANITIZE_ADDRESS__)
#define LTKW_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LTKW_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

// The memo's text grows inside the heap. What a large log's text took there goes back to the
// system once the memo shows another log or none, as it would from a block of its own.
TEST(MemoMemory, WhatALargeLogsTextTookGoesBackOnceItIsNoLongerShown) {
#if defined(LTKW_UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer holds freed memory back from reuse";
#endif
    struct Case {
        const char *then;
        void (*leave)(Window &);
    };
    const Case cases[] = {
        {"another log is shown", [](Window &window) { fileList(window.w)->setCurrentRow(1); }},
        {"the memo is cleared", [](Window &window) { memo(window.w)->clearLog(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.then);
        Window window;
        window.wd.write(QStringLiteral("Logboek/nog een.log"), "een regel\r\n");
        ltkw::TextHeap::giveBackFree(); // what earlier tests left free does not count
        const double before = residentMib();
        window.open(times(std::string(78, 'x') + "\r\n", 400000)); // 64 MiB as text
        ASSERT_GE(memo(window.w)->document()->characterCount(), 400000 * 79);
        const double shown = residentMib() - before;
        ASSERT_GT(shown, 48.0);
        c.leave(window);
        EXPECT_LT(residentMib() - before, shown / 4);
    }
}

// The length of a text does not tell when its block moves (followed lines may move it short of
// any mark, an edit keeps what it replaced for undo); what the heap holds free does. A block
// freed amid the heap, as a text's old block is, goes back at the next check.
TEST(MemoMemory, ABlockFreedAmidTheHeapGoesBackAtTheNextCheck) {
#if defined(LTKW_UNDER_ADDRESS_SANITIZER)
    GTEST_SKIP() << "AddressSanitizer holds freed memory back from reuse";
#endif
    Window window;
    window.open("een regel\r\n"); // the heap as it is once the memo has shown a log
    constexpr std::size_t kBlock = std::size_t{48} << 20;
    const ltkw::TextHeap heap; // from the heap, as the memo's text
    ltkw::TextHeap::giveBackFree();
    const double before = residentMib();
    auto *block = static_cast<char *>(std::malloc(kBlock));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    void *next = std::malloc(64); // after it, as the document's other blocks are
    asm volatile("" : : "r"(block), "r"(next) : "memory"); // both are used: kept
    std::free(block);
    ASSERT_GT(residentMib() - before, 40.0); // freed, yet still the process's
    ltkw::TextHeap::giveBackFreed();
    EXPECT_LT(residentMib() - before, 8.0);
    std::free(next);
}

} // namespace
