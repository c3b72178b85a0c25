#include "logbook/Frame3ds.h"
#include "logbook/LTKW_Res.h"
#include "logbook/file_list_box.h"
#include "platform/error_report.h"
#include "platform/image_button.h"
#include "viewer.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using ltkw::test::button;
using ltkw::test::control;
using ltkw::test::DialogAnswers;
using ltkw::test::fileList;
using ltkw::test::Logs;
using ltkw::test::memo;
using ltkw::test::panel;
using ltkw::test::PressedDialogs;
using ltkw::test::WorkingDirectory;
using Viewer = ltkw::test::ShownViewer;

namespace {

QStringList listed(const TLog1 &w) { return ltkw::test::listedNames(*fileList(w)); }

// The panel that can be seen: the one the middle of the panels' rectangle belongs to.
QFrame *frontPanel(const TLog1 &w) {
    QWidget *hit =
        panel(w, "Panel1")->parentWidget()->childAt(panel(w, "Panel1")->geometry().center());
    while (hit != nullptr && hit != panel(w, "Panel1") && hit != panel(w, "Panel3"))
        hit = hit->parentWidget();
    return qobject_cast<QFrame *>(hit);
}

void showWindow(TLog1 &w) { ltkw::test::showViewer(w); }

// Opens the log in `row` and waits until it is all in the memo.
void clickEntry(TLog1 &w, int row) {
    ltkw::test::clickRow(*fileList(w), row);
    ASSERT_TRUE(ltkw::test::waitUntilLoaded(w));
}

QString memoText(const TLog1 &w) { return memo(w)->toPlainText(); }

// Runs `act` inside the application's event loop and says whether the program asked to end.
bool endsTheProgram(const std::function<void()> &act) {
    QTimer::singleShot(0, act);
    QTimer::singleShot(1500, [] { QCoreApplication::exit(7); });
    return QCoreApplication::exec() == 0;
}

TEST(LogWindow, ListsRegularLogFilesWithoutRegardToCase) {
    WorkingDirectory wd;
    for (const char *name :
         {"b.log", "A.log", "OUD.LOG", "c.LoG", ".hidden.log", "notes.txt", "log"})
        wd.write(QStringLiteral("Logboek/") + QLatin1String(name), "x");
    QDir(wd.path()).mkpath(QStringLiteral("Logboek/map.log"));
    ASSERT_EQ(::symlink("nergens", QFile::encodeName(wd.file("Logboek/weg.log")).constData()), 0);
    // A link to a log counts as the log it points to.
    ASSERT_EQ(::symlink("b.log", QFile::encodeName(wd.file("Logboek/naar-b.log")).constData()), 0);
    DialogAnswers answers;
    ASSERT_EQ(::mkfifo(QFile::encodeName(wd.file("Logboek/pijp.log")).constData(), 0600), 0);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray sockPath = QFile::encodeName(wd.file("Logboek/sok.log"));
    std::strncpy(addr.sun_path, sockPath.constData(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);

    TLog1 w;
    ::close(sock);
    showWindow(w);
    EXPECT_EQ(listed(w), (QStringList{"A.log", "b.log", "c.LoG", "naar-b.log", "OUD.LOG"}));
    EXPECT_TRUE(answers.errorTexts().isEmpty());
    EXPECT_EQ(frontPanel(w), panel(w, "Panel1"));
    EXPECT_TRUE(button(w, "Terug")->isHidden());
    EXPECT_TRUE(memo(w)->toPlainText().isEmpty());
    EXPECT_EQ(w.logFolder(), QFile::encodeName(wd.path()) + "/Logboek");
    EXPECT_EQ(QDir::currentPath(), wd.file(QStringLiteral("Logboek")));
}

// Regression: a dangling link left errno set after the folder was read to its end, and the
// whole listing failed with an I/O error.
TEST(LogWindow, ADanglingLinkIsLeftOutQuietly) {
    WorkingDirectory wd;
    QDir(wd.path()).mkpath(QStringLiteral("Logboek"));
    ASSERT_EQ(::symlink("nergens", QFile::encodeName(wd.file("Logboek/weg.log")).constData()), 0);
    DialogAnswers answers;
    TLog1 w;
    EXPECT_TRUE(answers.errorTexts().isEmpty());
    EXPECT_EQ(fileList(w)->count(), 0);
    showWindow(w);
    EXPECT_EQ(frontPanel(w), panel(w, "Panel1"));
}

// The list view shows first: the content panel's controls are built once the window has
// painted it, or at once where a log is opened sooner.
TEST(LogWindow, TheContentIsBuiltAfterTheFirstPaintOrWhenALogOpensSooner) {
    WorkingDirectory wd;
    wd.write("Logboek/een.log", "een");
    const auto contentShows = [](const TLog1 &w) {
        for (const char *name : {"opnieuw_opslaan", "verwijderen", "afdrukken"})
            EXPECT_TRUE(button(w, name)->isVisible()) << name;
        EXPECT_TRUE(memo(w)->isVisible());
        EXPECT_FALSE(control<QWidget>(w, "FindBar")->isVisible());
    };
    {
        TLog1 w;
        w.show(); // not yet painted
        EXPECT_EQ(w.findChild<ltkw::Memo *>(QStringLiteral("Memo1")), nullptr);
        EXPECT_EQ(w.findChild<ltkw::ImageButton *>(QStringLiteral("afdrukken")), nullptr);
        showWindow(w); // until the memo is there
        EXPECT_EQ(frontPanel(w), panel(w, "Panel1"));
        EXPECT_TRUE(memoText(w).isEmpty());
        EXPECT_EQ(memo(w)->accessibleName(), QStringLiteral("Logboek"));
        clickEntry(w, 0);
        EXPECT_EQ(memoText(w), QStringLiteral("een"));
        EXPECT_EQ(frontPanel(w), panel(w, "Panel3"));
        contentShows(w);
    }
    {
        TLog1 w;
        fileList(w)->setCurrentRow(0); // before the window ever showed
        EXPECT_EQ(memoText(w), QStringLiteral("een"));
        showWindow(w);
        EXPECT_EQ(frontPanel(w), panel(w, "Panel3"));
        contentShows(w);
    }
}

TEST(LogWindow, WithoutLogFolderTheCoveredListStillTakesArrowKeys) {
    WorkingDirectory wd;
    wd.write("hier.log", "regel een\nregel twee");
    TLog1 w;
    ASSERT_NE(w.findChild<ltkw::Memo *>(QStringLiteral("Memo1")), nullptr) << "built at once";
    showWindow(w);
    EXPECT_EQ(frontPanel(w), panel(w, "Panel3"));
    EXPECT_TRUE(button(w, "Terug")->isHidden());
    EXPECT_TRUE(memoText(w).isEmpty());
    EXPECT_EQ(listed(w), QStringList{"hier.log"});
    EXPECT_EQ(QApplication::focusWidget(), fileList(w));

    QTest::keyClick(fileList(w), Qt::Key_Down);
    EXPECT_EQ(memoText(w), QStringLiteral("regel een\nregel twee"));
    EXPECT_TRUE(button(w, "Terug")->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), fileList(w));
}

TEST(LogWindow, MouseOpensALogAndBackKeepsSelectionAndText) {
    const Viewer v(Logs{{"een.log", "eerste\r\ntweede\rderde\nvierde"}, {"twee.log", "ander"}});
    TLog1 &w = *v.w;
    clickEntry(w, 0);
    EXPECT_EQ(memoText(w), QStringLiteral("eerste\ntweede\nderde\nvierde"));
    EXPECT_EQ(memo(w)->bytes(), "eerste\r\ntweede\r\nderde\r\nvierde");
    EXPECT_EQ(frontPanel(w), panel(w, "Panel3"));
    EXPECT_TRUE(button(w, "Terug")->isVisible());
    EXPECT_EQ(w.currentLogPath(), w.logFolder() + "/een.log");

    QTest::mouseClick(button(w, "Terug"), Qt::LeftButton);
    EXPECT_EQ(frontPanel(w), panel(w, "Panel1"));
    EXPECT_TRUE(button(w, "Terug")->isHidden());
    EXPECT_EQ(fileList(w)->currentRow(), 0);
    EXPECT_FALSE(memoText(w).isEmpty());

    // The entry that is already selected opens again.
    clickEntry(w, 0);
    EXPECT_EQ(frontPanel(w), panel(w, "Panel3"));

    // Arrow keys keep loading while the covered list has the focus.
    fileList(w)->setFocus();
    QTest::keyClick(fileList(w), Qt::Key_Down);
    EXPECT_EQ(memoText(w), QStringLiteral("ander"));
}

TEST(LogWindow, TheSameTextAgainKeepsTheCaretButEditsAreReplaced) {
    const Viewer v(Logs{{"een.log", "abcdef\nghijkl\n"}});
    TLog1 &w = *v.w;
    clickEntry(w, 0);
    QTextCursor cursor = memo(w)->textCursor();
    cursor.setPosition(9);
    memo(w)->setTextCursor(cursor);
    clickEntry(w, 0);
    EXPECT_EQ(memo(w)->textCursor().position(), 9);

    memo(w)->insertPlainText(QStringLiteral("XYZ"));
    clickEntry(w, 0);
    EXPECT_EQ(memoText(w), QStringLiteral("abcdef\nghijkl\n"));
}

TEST(LogWindow, LoadFailuresReportAndChangeNothing) {
    struct Case {
        const char *name;
        std::function<void(const QString &path)> spoil;
        QString message; // %1: the path
        std::size_t capacity;
    };
    const std::vector<Case> cases = {
        {"deleted", [](const QString &p) { QFile::remove(p); }, "Cannot open file %1.", 1000},
        {"folder",
         [](const QString &p) {
             QFile::remove(p);
             QDir().mkdir(p);
         },
         "Cannot open file %1.", 1000},
        {"fifo",
         [](const QString &p) {
             QFile::remove(p);
             ::mkfifo(QFile::encodeName(p).constData(), 0600);
         },
         "Cannot open file %1.", 1000},
        {"too large",
         [](const QString &p) {
             QFile f(p);
             (void)f.open(QIODevice::WriteOnly);
             f.write(QByteArray(101, 'x'));
         },
         "Text exceeds memo capacity.", 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Viewer v(Logs{{"a.log", "eerst"}, {"b.log", "later"}});
        TLog1 &w = *v.w;
        w.setMemoCapacity(c.capacity);
        clickEntry(w, 0);
        QTest::mouseClick(button(w, "Terug"), Qt::LeftButton);
        const QByteArray shownPath = w.currentLogPath();

        const QString bad = v.wd.file("Logboek/b.log");
        c.spoil(bad);
        DialogAnswers answers;
        clickEntry(w, 1);
        const QString expected = c.message.contains("%1") ? c.message.arg(bad) : c.message;
        EXPECT_EQ(answers.errorTexts(), QStringList{expected});
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].title, QStringLiteral("LTKW_LOG"));
        EXPECT_EQ(answers.boxes[0].modality, Qt::ApplicationModal);
        EXPECT_EQ(memoText(w), QStringLiteral("eerst"));
        EXPECT_EQ(frontPanel(w), panel(w, "Panel1"));
        EXPECT_TRUE(button(w, "Terug")->isHidden());
        // Delete and print must keep acting on the log that is shown.
        EXPECT_EQ(w.currentLogPath(), shownPath);
    }
}

TEST(LogWindow, ALongSingleLineLoads) {
    std::string line;
    for (int i = 0; line.size() < 1'000'000; ++i)
        line += "woord" + std::to_string(i) + ' ';
    const Viewer v(Logs{{"lang.log", line}});
    TLog1 &w = *v.w;
    clickEntry(w, 0);
    EXPECT_EQ(memo(w)->document()->characterCount() - 1, static_cast<int>(line.size()));
}

// Mouse events as the window system delivers them: into the window, at a point given in a
// control's own coordinates.
void mouseAt(TLog1 &w, QEvent::Type type, Qt::MouseButton button, const QWidget *control,
             QPoint local) {
    const QPoint at = control->mapTo(&w, local);
    if (type == QEvent::MouseButtonPress)
        QTest::mousePress(w.windowHandle(), button, {}, at);
    else
        QTest::mouseRelease(w.windowHandle(), button, {}, at);
}
void pressOn(TLog1 &w, Qt::MouseButton b, const QWidget *c, QPoint p = {5, 5}) {
    mouseAt(w, QEvent::MouseButtonPress, b, c, p);
}
void releaseOver(TLog1 &w, Qt::MouseButton b, const QWidget *c, QPoint p = {5, 5}) {
    mouseAt(w, QEvent::MouseButtonRelease, b, c, p);
}

TEST(LogWindow, PressOffsetAndReleaseRouting) {
    const Viewer v(Logs{{"a.log", "tekst"}});
    TLog1 &w = *v.w;
    clickEntry(w, 0);
    const QPoint terugAt = button(w, "Terug")->pos();
    const QPoint stopAt = button(w, "Stop")->pos();

    // Left press on Terug released outside it: only the offset is undone, no click.
    pressOn(w, Qt::LeftButton, button(w, "Terug"));
    EXPECT_EQ(button(w, "Terug")->pos(), terugAt + QPoint(1, 1));
    releaseOver(w, Qt::LeftButton, control<TFrame>(w, "Frame1"), {900, 700});
    EXPECT_EQ(button(w, "Terug")->pos(), terugAt);
    EXPECT_TRUE(button(w, "Terug")->isVisible());

    // Right press on Stop released elsewhere: Stop stays pressed and the program goes on.
    EXPECT_FALSE(endsTheProgram([&] {
        pressOn(w, Qt::RightButton, button(w, "Stop"));
        releaseOver(w, Qt::RightButton, control<TFrame>(w, "Frame1"), {900, 700});
    }));
    EXPECT_EQ(button(w, "Stop")->pos(), stopAt + QPoint(1, 1));

    // A right release over another pressed image undoes that image's offset.
    pressOn(w, Qt::MiddleButton, control<TFrame>(w, "Frame1"), {900, 700});
    releaseOver(w, Qt::MiddleButton, button(w, "afdrukken"));
    EXPECT_EQ(button(w, "afdrukken")->pos(), QPoint(370 - 1, 413 - 1));
}

TEST(LogWindow, StopEndsTheProgram) {
    const Viewer v(Logs{});
    TLog1 &w = *v.w;
    // A left press on Stop ends the program wherever it is released.
    EXPECT_TRUE(endsTheProgram([&] {
        pressOn(w, Qt::LeftButton, button(w, "Stop"));
        releaseOver(w, Qt::LeftButton, control<TFrame>(w, "Frame1"), {900, 700});
    }));
    EXPECT_EQ(button(w, "Stop")->pos(), QPoint(272, 63));
}

// A right or middle release over Stop ends the program wherever the button was pressed: on
// another image button, on the background, in the memo.
TEST(LogWindow, RightOrMiddleReleaseOverStopEndsTheProgramWhereverItWasPressed) {
    const Viewer v(Logs{{"a.log", "tekst"}});
    TLog1 &w = *v.w;
    clickEntry(w, 0);
    struct Press {
        const char *where;
        Qt::MouseButton button;
        QWidget *control;
        QPoint at;
    };
    for (const Press &press :
         {Press{"Terug", Qt::RightButton, button(w, "Terug"), {5, 5}},
          Press{"the background", Qt::RightButton, control<TFrame>(w, "Frame1"), {900, 700}},
          Press{"the memo", Qt::MiddleButton, memo(w), {40, 40}},
          Press{"a label", Qt::MiddleButton, control<QLabel>(w, "Label1"), {5, 5}},
          // Regression: the memo's context menu opened on the press and took the release.
          Press{"the memo", Qt::RightButton, memo(w), {40, 40}},
          Press{"the memo's scroll bar", Qt::RightButton, memo(w)->verticalScrollBar(), {5, 40}}}) {
        EXPECT_TRUE(endsTheProgram([&] {
            pressOn(w, press.button, press.control, press.at);
            releaseOver(w, press.button, button(w, "Stop"), {10, 10});
        })) << press.where;
    }
    EXPECT_EQ(button(w, "Terug")->pos(), QPoint(56 + 1, 63 + 1)); // pressed on, released elsewhere
}

// The memo's context menu, and its scroll bar's, open on the right button's release over them,
// as the original platform opens them; released elsewhere, none opens.
TEST(LogWindow, AContextMenuOpensOnTheRightReleaseOverItsControl) {
    const Viewer v(Logs{{"a.log", "tekst"}});
    TLog1 &w = *v.w;
    clickEntry(w, 0);
    QWidget *bar = memo(w)->verticalScrollBar();
    QWidget *background = control<TFrame>(w, "Frame1");
    // Which menu showed, and at which step; each is closed once it runs its own event loop.
    struct MenuWatch : QObject {
        const char *phase = "";
        QString seen;
        bool eventFilter(QObject *watched, QEvent *event) override {
            auto *menu = qobject_cast<QMenu *>(watched);
            if (menu == nullptr || event->type() != QEvent::Show)
                return false;
            const bool memos = menu->findChild<QAction *>(QStringLiteral("select-all")) != nullptr;
            seen = QStringLiteral("%1 on the %2").arg(memos ? "the memo's" : "a", phase);
            QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    // Posted events run in turn: once this one ran, whatever the release posted has run.
    const auto settle = [] {
        bool ran = false;
        QMetaObject::invokeMethod(
            qApp, [&] { ran = true; }, Qt::QueuedConnection);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }));
    };
    const struct {
        const char *what;
        QWidget *pressed;
        QWidget *released;
        QString menu;
    } cases[] = {
        {"in the memo", memo(w), memo(w), QStringLiteral("the memo's on the release")},
        {"on the scroll bar", bar, bar, QStringLiteral("a on the release")},
        {"from the memo onto the background", memo(w), background, QString()},
        {"from the background into the memo", background, memo(w),
         QStringLiteral("the memo's on the release")},
    };
    for (const auto &c : cases) {
        watch.seen.clear();
        const QPoint at = c.pressed == background ? QPoint(900, 700) : QPoint(5, 40);
        watch.phase = "press";
        pressOn(w, Qt::RightButton, c.pressed, at);
        settle();
        watch.phase = "release";
        releaseOver(w, Qt::RightButton, c.released,
                    c.released == background ? QPoint(900, 700) : QPoint(5, 40));
        settle();
        EXPECT_EQ(watch.seen.toStdString(), c.menu.toStdString()) << c.what;
    }
    qApp->removeEventFilter(&watch);
}

// Names made on a Windows machine are Windows-1252 bytes, no UTF-8: the list and the memo's
// name show them decoded so, and the bytes stay the name on disk, for opening and deleting.
// Regression: the list showed "caf\uFFFD.log".
TEST(LogWindow, ANameInWindows1252ShowsDecodedAndItsBytesStayTheName) {
    const WorkingDirectory wd;
    const QByteArray folder = QFile::encodeName(wd.path()) + "/Logboek/";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const auto write = [&](const QByteArray &name, const char *text) {
        FILE *file = std::fopen((folder + name).constData(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
    };
    // Qt cannot name such files to remove them: the folder and the trash are emptied by bytes.
    struct RemovedByBytes {
        std::filesystem::path folder;
        ~RemovedByBytes() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            std::filesystem::remove_all(qgetenv("XDG_DATA_HOME").toStdString() + "/Trash", ignored);
        }
    } removed{folder.toStdString()};
    write("caf\xe9.log", "koffie");
    write("th\xc3\xa9.log", "thee"); // UTF-8 stays UTF-8
    TLog1 w;
    showWindow(w);
    EXPECT_EQ(listed(w),
              (QStringList{QStringLiteral("caf\u00e9.log"), QStringLiteral("th\u00e9.log")}));

    clickEntry(w, 0);
    EXPECT_EQ(memoText(w), QStringLiteral("koffie"));
    EXPECT_EQ(w.currentLogPath(), folder + "caf\xe9.log");
    EXPECT_EQ(memo(w)->accessibleName(), QStringLiteral("caf\u00e9.log"));

    // One that the game writes meanwhile, which the list takes as it follows the folder.
    write("na\xef"
          "ef.log",
          "nieuw");
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed(w).size() == 3; }, 10000));
    EXPECT_EQ(listed(w).value(1), QStringLiteral("na\u00efef.log"));

    DialogAnswers answers;
    answers.boxAnswer = QMessageBox::Yes;
    QTest::mouseClick(button(w, "verwijderen"), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.busy(); }, 60000)); // the deletion's job
    EXPECT_NE(::access((folder + "caf\xe9.log").constData(), F_OK), 0);
    EXPECT_EQ(listed(w),
              (QStringList{QStringLiteral("na\u00efef.log"), QStringLiteral("th\u00e9.log")}));
}

// Only the left button opens an entry.
TEST(LogWindow, RightAndMiddleClicksOnAnEntryOpenNothing) {
    const Viewer v(Logs{{"a.log", "tekst"}});
    TLog1 &w = *v.w;
    const QPoint entry = fileList(w)->visualItemRect(fileList(w)->item(0)).center();
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseClick(fileList(w)->viewport(), button, {}, entry);
        QTest::mouseDClick(fileList(w)->viewport(), button, {}, entry);
        EXPECT_TRUE(memoText(w).isEmpty());
        EXPECT_EQ(frontPanel(w), panel(w, "Panel1"));
        EXPECT_TRUE(fileList(w)->selectedItems().isEmpty());
    }
    clickEntry(w, 0);
    EXPECT_EQ(memoText(w), QStringLiteral("tekst"));
}

// The same text in another file, with other line breaks, keeps the caret where it was.
TEST(LogWindow, TheSameTextFromAnotherFileKeepsTheCaret) {
    const Viewer v(Logs{{"a.log", "eerste\r\ntweede\r\n"},
                        {"b.log", "eerste\ntweede\n"},
                        {"c.log", "eerste\ntweede\nderde"}});
    TLog1 &w = *v.w;
    clickEntry(w, 0);
    memo(w)->moveCursor(QTextCursor::End);
    const int end = memo(w)->textCursor().position();
    ASSERT_GT(end, 0);
    clickEntry(w, 1);
    EXPECT_EQ(memo(w)->textCursor().position(), end);
    EXPECT_EQ(w.currentLogPath(), w.logFolder() + "/b.log");
    clickEntry(w, 2);
    EXPECT_EQ(memo(w)->textCursor().position(), 0);
}

// The background follows the screen's size, also when only the screen changes.
TEST(LogWindow, TheBackgroundFollowsTheScreen) {
    const Viewer v(Logs{});
    TLog1 &w = *v.w;
    control<TFrame>(w, "Frame1")->resize(10, 10);
    emit w.screen()->geometryChanged(w.screen()->geometry());
    EXPECT_EQ(control<TFrame>(w, "Frame1")->size(), w.screen()->geometry().size());
}

// A folder that cannot be read is still the list's folder: a later re-read names it.
TEST(FileList, KeepsTheFolderItCouldNotRead) {
    WorkingDirectory wd;
    TFileListBox list;
    const QByteArray folder = QFile::encodeName(wd.file(QStringLiteral("Logboek")));
    EXPECT_THROW(list.setDirectory(folder), ltkw::LtkwError);
    EXPECT_EQ(list.directory(), folder);
    try {
        list.reread();
        ADD_FAILURE() << "the re-read succeeded";
    } catch (const ltkw::LtkwError &e) {
        EXPECT_TRUE(e.message().contains(QFile::decodeName(folder))) << e.message().toStdString();
    }
}

TEST(LogWindow, ScrollBarsBelowThePanelSize) {
    const Viewer v(Logs{});
    TLog1 &w = *v.w;
    auto *scroller = w.findChild<QScrollArea *>();
    ASSERT_NE(scroller, nullptr);
    w.resize(500, 800);
    EXPECT_EQ(scroller->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(scroller->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    w.resize(900, 400);
    EXPECT_EQ(scroller->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scroller->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The background covers the screen, and so does what the shown bar scrolls over; the
    // hidden one scrolls nothing.
    EXPECT_EQ(control<TFrame>(w, "Frame1")->size(), w.screen()->geometry().size());
    EXPECT_EQ(scroller->widget()->height(), w.screen()->geometry().height());
    EXPECT_EQ(scroller->widget()->width(), scroller->viewport()->width());
}

// Maximised beside a task bar the window is shorter than its background, which once gave the
// hidden bar a range: the wheel over the background, the list or a memo at its end scrolled the
// whole window by the difference. A hidden bar has no range; a shown one scrolls to the
// background's edge.
TEST(LogWindow, AHiddenBarScrollsNothing) {
    const Viewer v(Logs{{"a.log", "een\r\ntwee\r\n"}});
    const QSize screen = v.w->screen()->geometry().size();
    ASSERT_GT(screen.width(), 594);
    ASSERT_GT(screen.height(), 564);
    auto *scroller = v.w->findChild<QScrollArea *>();
    for (const QSize size :
         {QSize(screen.width(), 564), QSize(594, screen.height()), QSize(594, 564)}) {
        v.w->resize(size);
        EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0)
            << size.width() << "x" << size.height();
        EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0)
            << size.width() << "x" << size.height();
    }
    v.w->resize(screen.width(), 400);
    EXPECT_EQ(scroller->verticalScrollBar()->maximum(), screen.height() - 400);
    EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0);
}

// A bar shows where the panels' far edges (594 x 564) do not fit what the window shows, and a
// shown bar takes room from the other direction. Comparing the window with the panel's size
// (537 x 461) left the action buttons out of reach below 564 pixels. Wherever a bar shows,
// scrolled to its end the buttons lie whole within the view.
TEST(LogWindow, ScrollBarsWhereThePanelsFarEdgesDoNotFit) {
    const Viewer v(Logs{{"a.log", "een\r\n"}});
    v.open(0);
    auto *scroller = v.w->findChild<QScrollArea *>();
    ASSERT_NE(scroller, nullptr);
    const int bar = scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
    ASSERT_GT(bar, 0);
    struct Case {
        QSize window;
        bool horizontal;
        bool vertical;
    };
    for (const Case &c : {
             Case{{1000, 800}, false, false},
             Case{{594, 564}, false, false},
             Case{{593, 800}, true, false},
             Case{{1000, 563}, false, true},
             Case{{911, 512}, false, true}, // 1366 x 768 at a scale of 1.5
             Case{{700, 500}, false, true}, // taller than the panel, shorter than its edge
             Case{{594, 563}, true, true},  // the vertical bar leaves too little width
             Case{{593, 564}, true, true},  // and the horizontal too little height
             Case{{594 + bar, 563}, false, true},
             Case{{593, 564 + bar}, true, false},
             Case{{537, 461}, true, true},
         }) {
        const std::string size =
            std::to_string(c.window.width()) + "x" + std::to_string(c.window.height());
        SCOPED_TRACE(size);
        v.w->resize(c.window);
        const auto shown = [](Qt::ScrollBarPolicy policy) {
            return policy == Qt::ScrollBarAlwaysOn;
        };
        EXPECT_EQ(shown(scroller->horizontalScrollBarPolicy()), c.horizontal);
        EXPECT_EQ(shown(scroller->verticalScrollBarPolicy()), c.vertical);
        if (!c.horizontal) {
            EXPECT_EQ(scroller->horizontalScrollBar()->maximum(), 0);
        }
        if (!c.vertical) {
            EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0);
        }
        const QRect view = scroller->viewport()->rect();
        for (const char *name : {"Stop", "opnieuw_opslaan", "verwijderen", "afdrukken"}) {
            ltkw::ImageButton *b = button(*v.w, name);
            scroller->ensureWidgetVisible(b, 0, 0);
            const QRect at(b->mapTo(scroller->viewport(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(view.contains(at)) << name;
        }
        scroller->horizontalScrollBar()->setValue(0);
        scroller->verticalScrollBar()->setValue(0);
    }
}

TEST(LogWindow, TabMovesBetweenListAndMemo) {
    const Viewer v(Logs{});
    TLog1 &w = *v.w;
    EXPECT_EQ(QApplication::focusWidget(), fileList(w));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), memo(w));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), fileList(w));
}

} // namespace

namespace {

// Regression: every log opened left its document behind in the memo until the window closed,
// so a 100 MB log stayed in memory after the next one was opened.
TEST(LogWindow, OpeningAnotherLogFreesTheDocumentBefore) {
    WorkingDirectory wd;
    wd.write("Logboek/een.log", "een");
    wd.write("Logboek/twee.log", "twee");
    TLog1 w;
    for (int row : {0, 1, 0, 1})
        fileList(w)->setCurrentRow(row);
    EXPECT_EQ(memoText(w), QStringLiteral("twee"));
    EXPECT_EQ(memo(w)->findChildren<QTextDocument *>(Qt::FindDirectChildrenOnly).size(), 1);
}

} // namespace

namespace {

// The press and release handlers by name: each moves its image one pixel down and right, and
// back.
TEST(LogWindow, PressHandlersGiveThePressEffect) {
    WorkingDirectory wd;
    TLog1 w;
    struct Pair {
        const char *image;
        const char *down;
        const char *up;
    };
    for (const Pair &p :
         {Pair{"Terug", "TerugMouseDown", "TerugMouseUp"},
          Pair{"opnieuw_opslaan", "opnieuw_opslaanMouseDown", "opnieuw_opslaanMouseUp"},
          Pair{"verwijderen", "verwijderenMouseDown", "verwijderenMouseUp"},
          Pair{"afdrukken", "afdrukkenMouseDown", "afdrukkenMouseUp"},
          Pair{"Stop", "StopMouseDown", nullptr}}) {
        const QWidget *image = button(w, p.image);
        const QPoint at = image->pos();
        ASSERT_TRUE(QMetaObject::invokeMethod(&w, p.down)) << p.down;
        EXPECT_EQ(image->pos(), at + QPoint(1, 1)) << p.image;
        if (p.up != nullptr) {
            ASSERT_TRUE(QMetaObject::invokeMethod(&w, p.up)) << p.up;
            EXPECT_EQ(image->pos(), at);
        }
    }
}

// The scroll range is the log's screen lines from the start: it does not grow as the memo lays
// out the paragraphs it scrolls through. Lines of one length wrap alike, so it is exact.
TEST(LogWindow, TheScrollRangeStaysAsTheLogIsScrolledThrough) {
    std::string log;
    for (int i = 0; i < 3000; ++i) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "Speler %02d: oefening %05d, woord letterkwast - goed, score %d van 10, "
                      "met hulp van de juf\r\n",
                      i % 40, i, i % 10);
        log += line;
    }
    DialogAnswers answers;
    const Viewer v(Logs{{"lang.log", log}});
    TLog1 &w = *v.w;
    clickEntry(w, 0);
    QScrollBar *bar = memo(w)->verticalScrollBar();
    const int range = bar->maximum();
    EXPECT_GT(range, 3000) << "each line wraps once at the memo's width";
    for (const int value : {range / 3, 2 * range / 3, range}) {
        bar->setValue(value);
        memo(w)->viewport()->repaint();
        EXPECT_EQ(bar->maximum(), range) << "scrolled to " << value;
    }
}

// Names are drawn 2 pixels from the list's left edge.
TEST(FileList, NamesStartTwoPixelsFromTheLeft) {
    const Viewer v(Logs{{"H.log", "x"}});
    TLog1 &w = *v.w;
    QWidget *viewport = fileList(w)->viewport();
    const QImage shot = viewport->grab().toImage();
    const QRect row = fileList(w)->visualItemRect(fileList(w)->item(0));
    int firstInk = -1;
    for (int x = 0; x < row.width() && firstInk < 0; ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            if (qGray(shot.pixel(x, y)) < 100) {
                firstInk = x;
                break;
            }
    // Where the ink of the name starts when it is drawn at 0 in the list's font.
    QImage alone(100, row.height(), QImage::Format_RGB32);
    alone.fill(Qt::white);
    {
        QPainter painter(&alone);
        painter.setFont(fileList(w)->font());
        painter.setPen(Qt::black);
        painter.drawText(alone.rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("H.log"));
    }
    int bearing = -1;
    for (int x = 0; x < alone.width() && bearing < 0; ++x)
        for (int y = 0; y < alone.height(); ++y)
            if (qGray(alone.pixel(x, y)) < 100) {
                bearing = x;
                break;
            }
    EXPECT_EQ(firstInk, 2 + bearing);
}

} // namespace

namespace {

// A screen reader can say what each picture shows and what each image button does.
TEST(LogWindow, PicturesAndImageButtonsHaveAccessibleNamesAndRoles) {
    const Viewer v(Logs{});
    TLog1 &w = *v.w;
    struct Expected {
        QWidget *widget;
        const char *name;
        QAccessible::Role role;
    };
    for (const Expected &e :
         {Expected{button(w, "Stop"), "stop", QAccessible::Button},
          Expected{button(w, "Terug"), "terug", QAccessible::Button},
          Expected{button(w, "opnieuw_opslaan"), "opslaan als...", QAccessible::Button},
          Expected{button(w, "verwijderen"), "verwijderen", QAccessible::Button},
          Expected{button(w, "afdrukken"), "afdrukken", QAccessible::Button},
          Expected{control<ltkw::Picture>(w, "Image7"), "Letterkwast Kiem", QAccessible::Graphic},
          Expected{control<ltkw::Picture>(w, "Image1"), "Logo van de studio", QAccessible::Graphic},
          Expected{control<ltkw::Picture>(w, "Image2"), "Groen blokje", QAccessible::Graphic},
          Expected{control<ltkw::Picture>(w, "Image8"), "Logo van de uitgeverij",
                   QAccessible::Graphic}}) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(e.widget);
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(e.name));
        EXPECT_EQ(a->role(), e.role) << e.name;
    }
}

} // namespace

namespace {

QString accessibleName(QWidget *widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// The list is named, and the memo by the log it shows: nothing else in the window says which
// log is open.
TEST(LogWindow, AScreenReaderIsToldTheListAndTheShownLog) {
    Viewer v(Logs{{"2026-12-01.log", "een"}, {"2026-12-02.log", "twee"}});
    DialogAnswers answers;
    answers.boxAnswer = QMessageBox::Yes;
    EXPECT_EQ(accessibleName(fileList(*v.w)), QStringLiteral("Logboeken"));
    EXPECT_EQ(accessibleName(memo(*v.w)), QStringLiteral("Logboek"));
    v.open(1);
    EXPECT_EQ(accessibleName(memo(*v.w)), QStringLiteral("2026-12-02.log"));
    v.open(0);
    EXPECT_EQ(accessibleName(memo(*v.w)), QStringLiteral("2026-12-01.log"));
    v.click("verwijderen");
    ASSERT_FALSE(QFile::exists(v.wd.file("Logboek/2026-12-01.log")));
    EXPECT_EQ(accessibleName(memo(*v.w)), QStringLiteral("Logboek"));
}

// Each image button offers one action, named "Indrukken", that clicks it as a key for it does:
// pressed while its action runs, in place after.
TEST(LogWindow, AScreenReaderPressesEachImageButton) {
    Viewer v(Logs{{"a.log", "een"}});
    v.open(0);
    struct Case {
        const char *button;
        QPoint at;
        const char *dialog; // the title of the dialog the action shows, if any
    };
    for (const Case &c :
         {Case{"opnieuw_opslaan", {16, 413}, "Opnieuw opslaan"},
          Case{"verwijderen", {193, 413}, "Verwijderen van gegevens"},
          Case{"afdrukken", {370, 413}, "LTKW_LOG"}, Case{"Terug", {56, 63}, nullptr}}) {
        SCOPED_TRACE(c.button);
        PressedDialogs pressed(*v.w, c.button);
        QAccessibleActionInterface *action =
            QAccessible::queryAccessibleInterface(button(*v.w, c.button))->actionInterface();
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
        EXPECT_EQ(action->localizedActionName(QAccessibleActionInterface::pressAction()),
                  QStringLiteral("Indrukken"));
        action->doAction(QAccessibleActionInterface::pressAction());
        if (c.dialog != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !pressed.shown.isEmpty(); }));
            EXPECT_EQ(pressed.shown, QStringList{QString::fromLatin1(c.dialog)});
            EXPECT_EQ(pressed.pressedAt, c.at + QPoint(1, 1));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !button(*v.w, "Terug")->isVisible(); }));
        }
        EXPECT_EQ(button(*v.w, c.button)->pos(), c.at);
    }
    EXPECT_TRUE(QFile::exists(v.wd.file("Logboek/a.log")));
    QAccessibleActionInterface *stop =
        QAccessible::queryAccessibleInterface(button(*v.w, "Stop"))->actionInterface();
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(endsTheProgram([&] { stop->doAction(QAccessibleActionInterface::pressAction()); }));
}

// A screen reader's press goes through the command an image button stands for, so it does
// nothing while the command is disabled; a button that stands for none is clicked as by a key.
TEST(ImageButton, AScreenReaderPressesThroughTheButtonsCommand) {
    QWidget window;
    auto *b = new ltkw::ImageButton(&window);
    auto *command = new QAction(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(b, &ltkw::ImageButton::clicked);
    QSignalSpy triggered(command, &QAction::triggered);
    const struct {
        const char *what;
        QAction *action;
        bool enabled;
        int clicks;
    } cases[] = {{"no command", nullptr, true, 1},
                 {"an enabled command", command, true, 1},
                 {"a disabled command", command, false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        b->setAction(c.action);
        command->setEnabled(c.enabled);
        clicked.clear();
        triggered.clear();
        QAccessible::queryAccessibleInterface(b)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QCoreApplication::sendPostedEvents(b, QEvent::MetaCall); // the press runs queued
        EXPECT_EQ(clicked.count(), c.clicks);
        EXPECT_EQ(triggered.count(), c.action != nullptr ? c.clicks : 0);
    }
}

} // namespace

namespace {

// A name too long for the list shows whole as the entry's tooltip; one that fits shows none.
TEST(FileList, ACutOffNameShowsWholeAsItsTooltip) {
    const QString longName =
        QStringLiteral("een-heel-lang-logboek-van-de-leerling-uit-groep-acht-2026-12-01.log");
    const Viewer v(Logs{{"a.log", "een"}, {longName, "twee"}});
    TFileListBox *list = fileList(*v.w);
    ASSERT_EQ(v.listed(), (QStringList{"a.log", longName}));
    ASSERT_GT(list->fontMetrics().horizontalAdvance(longName), list->viewport()->width());
    const auto askAt = [&](int row) {
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &help);
    };
    askAt(0);
    EXPECT_FALSE(QToolTip::isVisible());
    askAt(1);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), longName);
    askAt(0); // the tooltip goes (after a moment, as Qt's tooltips go)
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
}

} // namespace

namespace {

// The list says once that an entry was chosen, by the mouse or the keys, also when the left
// button clicks the entry already selected; other buttons, and the folder changing or read
// again, choose nothing.
TEST(FileList, SaysOnceThatAnEntryWasChosen) {
    WorkingDirectory wd;
    wd.write("a.log", "een");
    wd.write("b.log", "twee");
    TFileListBox list;
    list.resize(200, 200);
    list.setDirectory(QFile::encodeName(wd.path()));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const auto click = [&](Qt::MouseButton button, int row) {
        QTest::mouseClick(list.viewport(), button, {},
                          list.visualItemRect(list.item(row)).center());
    };
    // As the window system gives it: the second press comes as the double click.
    const auto doubleClick = [&](int row) {
        const QPoint at = list.visualItemRect(list.item(row)).center();
        const std::pair<QEvent::Type, Qt::MouseButton> events[] = {
            {QEvent::MouseButtonPress, Qt::LeftButton},
            {QEvent::MouseButtonRelease, Qt::NoButton},
            {QEvent::MouseButtonDblClick, Qt::LeftButton},
            {QEvent::MouseButtonRelease, Qt::NoButton}};
        for (const auto &[type, buttons] : events) {
            QMouseEvent event(type, at, list.viewport()->mapToGlobal(at), Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(list.viewport(), &event);
        }
    };
    const auto selected = [&] {
        const auto items = list.selectedItems();
        return items.size() == 1 ? items[0]->text().toStdString() : std::string();
    };
    const struct {
        const char *what;
        std::function<void()> act;
        int chosen;
        const char *selected;
    } gestures[] = {
        {"a left click", [&] { click(Qt::LeftButton, 0); }, 1, "a.log"},
        {"a left click on the selected entry", [&] { click(Qt::LeftButton, 0); }, 1, "a.log"},
        {"a right click", [&] { click(Qt::RightButton, 1); }, 0, "a.log"},
        {"a middle click", [&] { click(Qt::MiddleButton, 1); }, 0, "a.log"},
        {"Down", [&] { QTest::keyClick(&list, Qt::Key_Down); }, 1, "b.log"},
        {"Down at the end", [&] { QTest::keyClick(&list, Qt::Key_Down); }, 0, "b.log"},
        {"a double click", [&] { doubleClick(0); }, 1, "a.log"},
        {"a log that came",
         [&] {
             wd.write("0.log", "nul");
             list.follow();
         },
         0, "a.log"},
        {"a log that went",
         [&] {
             QFile::remove(wd.file("b.log"));
             list.follow();
         },
         0, "a.log"},
        {"the folder read again", [&] { list.reread(); }, 0, ""},
    };
    QSignalSpy chosen(&list, &TFileListBox::entryChosen);
    for (const auto &g : gestures) {
        SCOPED_TRACE(g.what);
        chosen.clear();
        g.act();
        EXPECT_EQ(chosen.count(), g.chosen);
        EXPECT_EQ(selected(), g.selected);
    }
    EXPECT_EQ(ltkw::test::listedNames(list), (QStringList{"0.log", "a.log"}));
}

} // namespace
