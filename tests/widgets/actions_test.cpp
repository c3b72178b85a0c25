#include "logbook/LTKW_Res.h"
#include "logbook/file_list_box.h"
#include "logbook/log_files.h"
#include "logbook/log_printer.h"
#include "platform/dialogs.h"
#include "platform/image_button.h"
#include "viewer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeView>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using ltkw::test::button;
using ltkw::test::control;
using ltkw::test::DialogAnswers;
using ltkw::test::fileList;
using ltkw::test::memo;
using ltkw::test::panel;
using ltkw::test::readAll;
using ltkw::test::WorkingDirectory;

namespace {

const std::string kCp1252Log = "Ren\xe9"
                               "e \x80 5\r\nru\xefne\r\n"; // not UTF-8 as a whole

using ltkw::test::Logs;
using Viewer = ltkw::test::ShownViewer;

// Types text the way a keyboard would, including characters beyond ASCII.
void type(QWidget *widget, const QString &text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

TEST(Actions, NothingHappensWithAnEmptyMemo) {
    Viewer v(Logs{{"a.log", "x"}});
    DialogAnswers answers;
    answers.boxAnswer = QMessageBox::Yes;
    answers.saveAs = v.wd.file("kopie.log");
    v.click("opnieuw_opslaan");
    v.click("verwijderen");
    v.click("afdrukken");
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(answers.fileDialogs, 0);
    EXPECT_FALSE(QFile::exists(answers.saveAs));
    EXPECT_TRUE(QFile::exists(v.wd.file("Logboek/a.log")));
}

// Qt's shared settings remember the folder of any Qt program's last file dialog; one that
// remembered /proc once listed it before showing and held the window for minutes.
TEST(Save, TheFirstDialogOpensInTheLogFolderWhateverQtRemembers) {
    QFile shared(QFile::decodeName(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/QtProject.conf"));
    ASSERT_TRUE(shared.open(QIODevice::WriteOnly));
    const QByteArray remembered =
        "[FileDialog]\nlastVisited=file:///proc\nhistory=file:///proc, file:///sys\n";
    shared.write(remembered);
    shared.close();
    Viewer v(Logs{{"a.log", "x"}});
    DialogAnswers answers;
    answers.onDialog = [&](QDialog &d) {
        auto &files = dynamic_cast<QFileDialog &>(d);
        EXPECT_EQ(files.directory().absolutePath(), QFile::decodeName(v.w->logFolder()));
        for (const QString &visited : files.history())
            EXPECT_FALSE(visited.startsWith(QStringLiteral("/proc"))) << qPrintable(visited);
        auto *name = files.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->text().isEmpty());
    };
    v.open(0);
    v.click("opnieuw_opslaan");
    EXPECT_EQ(answers.fileDialogs, 1);
    v.w.reset();
    ASSERT_TRUE(shared.open(QIODevice::ReadOnly));
    EXPECT_EQ(shared.readAll().toStdString(),
              remembered.toStdString()); // the other programs' settings are left alone
}

// The settings Qt shares between a user's programs are looked for where nothing is, from the
// start of the program, before any window or dialog reads them.
TEST(Save, QtsSharedSettingsAreOutOfReachFromTheStart) {
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        const QSettings shared(format, QSettings::UserScope, QStringLiteral("QtProject"));
        EXPECT_TRUE(shared.fileName().startsWith(QStringLiteral("/dev/null/")))
            << shared.fileName().toStdString();
    }
}

TEST(Save, WritesTheLogBackInItsOwnEncoding) {
    Viewer v(Logs{{"renee.log", kCp1252Log},
                  {"utf8.log", "caf\xc3\xa9\nna\xc3\xaf"
                               "ef\xc2\xa0!"}});
    DialogAnswers answers;
    QStringList startedWith;
    answers.onDialog = [&](QDialog &d) {
        auto &files = dynamic_cast<QFileDialog &>(d);
        startedWith.append(files.selectedFiles().value(0));
        EXPECT_EQ(files.windowTitle(), QStringLiteral("Opnieuw opslaan"));
        EXPECT_EQ(files.nameFilters(), QStringList{"logboekbestand (.log) (*.log)"});
        EXPECT_TRUE(files.defaultSuffix().isEmpty());
        EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(files.windowModality(), Qt::ApplicationModal);
        // Centred across the screen, its top at a third of the height left free.
        const QRect screen = files.screen()->geometry();
        const QRect frame = files.frameGeometry();
        EXPECT_EQ(frame.left(), (screen.width() - frame.width()) / 2);
        EXPECT_EQ(frame.top(), (screen.height() - frame.height()) / 3);
    };

    v.open(0);
    answers.saveAs = v.wd.file("kopie");
    v.click("opnieuw_opslaan");
    EXPECT_EQ(readAll(v.wd.file("kopie")), kCp1252Log); // typed without extension: kept so

    v.open(1);
    answers.saveAs = v.wd.file("Logboek/kopie2.log");
    v.click("opnieuw_opslaan");
    EXPECT_EQ(readAll(answers.saveAs), "caf\xc3\xa9\r\nna\xc3\xaf"
                                       "ef\xc2\xa0!");
    // The dialog opens on the name chosen last; the save itself does not re-read the list (the
    // list shows the new log only when it follows the folder, moments later).
    ASSERT_EQ(startedWith.size(), 2);
    EXPECT_EQ(startedWith[1], v.wd.file("kopie"));
    EXPECT_EQ(v.listed(), (QStringList{"renee.log", "utf8.log"}));
    EXPECT_EQ(v.w->currentLogPath(), v.w->logFolder() + "/utf8.log");
}

TEST(Save, ReplacesTheChosenFileWithEditsAndTypedText) {
    Viewer v(Logs{{"renee.log", kCp1252Log}});
    DialogAnswers answers;
    v.wd.write("doel.log", "oude inhoud die langer is dan de nieuwe");
    answers.saveAs = v.wd.file("doel.log");

    // Typed into an empty memo, before any log: UTF-8.
    memo(*v.w)->setFocus();
    type(memo(*v.w), QStringLiteral("één"));
    v.click("opnieuw_opslaan");
    EXPECT_EQ(readAll(answers.saveAs), "\xc3\xa9\xc3\xa9n");

    // An edit that Windows-1252 can hold stays Windows-1252; one it cannot hold goes UTF-8.
    v.open(0);
    memo(*v.w)->moveCursor(QTextCursor::End);
    type(memo(*v.w), QStringLiteral("é"));
    v.click("opnieuw_opslaan");
    EXPECT_EQ(readAll(answers.saveAs), kCp1252Log + "\xe9");
    type(memo(*v.w), QStringLiteral("☃"));
    v.click("opnieuw_opslaan");
    EXPECT_EQ(readAll(answers.saveAs),
              "Ren\xc3\xa9\x65 \xe2\x82\xac 5\r\nru\xc3\xafne\r\n\xc3\xa9\xe2\x98\x83");
    EXPECT_TRUE(answers.errorTexts().isEmpty());
}

// Long logs are held in paragraphs of many lines; what is saved and printed is still each line.
TEST(Save, ManyLinesAndLiteralLineSeparatorsComeBackByteForByte) {
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "regel " + std::to_string(i) + "\r\n";
    const std::string separator = "een\xe2\x80\xa8twee\r\ndrie"; // U+2028 inside a line
    Viewer v(Logs{{"a.log", many}, {"b.log", separator}});
    DialogAnswers answers;
    answers.saveAs = v.wd.file("kopie.log");

    v.open(0);
    v.click("opnieuw_opslaan");
    EXPECT_EQ(readAll(answers.saveAs), many);
    const QStringList lines = ltkw::memoLines(*memo(*v.w));
    ASSERT_EQ(lines.size(), 200);
    EXPECT_EQ(lines[64], QStringLiteral("regel 64"));
    EXPECT_EQ(lines[199], QStringLiteral("regel 199"));

    v.open(1);
    v.click("opnieuw_opslaan");
    EXPECT_EQ(readAll(answers.saveAs), separator);
}

TEST(Save, CancelWritesNothing) {
    Viewer v(Logs{{"a.log", "tekst"}});
    DialogAnswers answers;
    v.open(0);
    v.click("opnieuw_opslaan");
    EXPECT_EQ(answers.fileDialogs, 1);
    EXPECT_EQ(QDir(v.wd.path()).entryList(QDir::Files).size(), 0);
}

// The dialog opens on the path chosen last, in its folder; what a cancelled dialog was given
// (a typed name, a folder browsed to) is gone the next time. It once kept the cancelled name.
TEST(Save, TheDialogOpensOnTheLastChosenPath) {
    Viewer v(Logs{{"a.log", "tekst"}});
    ASSERT_TRUE(QDir(v.wd.path()).mkdir(QStringLiteral("kopie")));
    const QString chosen = v.wd.file("kopie/a.log");
    DialogAnswers answers;
    v.open(0);
    const auto nameBox = [](QDialog &d) {
        auto *name = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (name == nullptr)
            throw std::logic_error("the file dialog has no name box");
        return name;
    };
    answers.saveAs = chosen;
    v.click("opnieuw_opslaan");
    ASSERT_EQ(readAll(chosen), "tekst");

    answers.saveAs.clear(); // typed "b", went elsewhere, then cancelled
    answers.onDialog = [&](QDialog &d) {
        dynamic_cast<QFileDialog &>(d).setDirectory(QDir::rootPath());
        nameBox(d)->setText(QStringLiteral("b"));
    };
    v.click("opnieuw_opslaan");

    answers.onDialog = [&](QDialog &d) {
        EXPECT_EQ(nameBox(d)->text(), chosen);
        EXPECT_EQ(dynamic_cast<QFileDialog &>(d).directory().absolutePath(), v.wd.file("kopie"));
    };
    v.click("opnieuw_opslaan");
    EXPECT_EQ(answers.fileDialogs, 3);
}

// At a large system font the save dialog grows with it, and with the names it lists: a log's
// name of 40 characters reads in full in the name column on a screen of 1366 x 768, at 10 pt as
// at 16 pt; where the room is too small for that, the dialog takes all the room there is.
TEST(Save, TheDialogShowsWholeNamesAtALargeFont) {
    const QFont before = QApplication::font();
    const QString name = QStringLiteral("groep-7b-woordenschat-week-12-donderdag.log");
    ASSERT_GE(name.size(), 40);
    const WorkingDirectory wd;
    wd.write(name, "een");
    wd.write("a.log", "twee");
    const struct {
        int points;
        QSize room;
        bool whole; // the room is large enough for the name
    } cases[] = {{10, {1366, 768}, true}, {16, {1366, 768}, true}, {16, {700, 500}, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " pt in " + std::to_string(c.room.width()));
        QFont font = before;
        font.setPointSize(c.points);
        QApplication::setFont(font);
        {
            QFileDialog files(nullptr, QStringLiteral("Opnieuw opslaan"), wd.path());
            files.setOptions(QFileDialog::DontUseNativeDialog);
            files.setAcceptMode(QFileDialog::AcceptSave);
            files.setNameFilter(QStringLiteral("logboekbestand (.log) (*.log)"));
            ltkw::makeReadable(files, c.room);
            files.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&files));
            auto *details = files.findChild<QTreeView *>(QStringLiteral("treeView"));
            ASSERT_NE(details, nullptr);
            ASSERT_TRUE(details->isVisible()); // the names in columns, as Qt's dialog opens
            // The folder is read in the background, and the dialog grows once it is.
            const int widthBefore = files.width();
            QModelIndex listed;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                const QModelIndex root = details->rootIndex();
                for (int row = 0; row < details->model()->rowCount(root); ++row)
                    if (const QModelIndex at = details->model()->index(row, 0, root);
                        at.data().toString() == name)
                        listed = at;
                return listed.isValid();
            }));
            // What the name's cell needs to draw it whole: its icon and all of its text.
            QStyleOptionViewItem option;
            option.initFrom(details);
            option.font = details->font();
            option.fontMetrics = QFontMetrics(option.font);
            const int icon = details->style()->pixelMetric(QStyle::PM_SmallIconSize);
            option.decorationSize =
                details->iconSize().isValid() ? details->iconSize() : QSize(icon, icon);
            option.features =
                QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
            const int needed = details->itemDelegate()->sizeHint(option, listed).width();
            if (c.whole) {
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    return details->header()->sectionSize(0) >= needed;
                })) << details->header()->sectionSize(0)
                    << " < " << needed << ", dialog " << widthBefore << " -> " << files.width();
            } else {
                EXPECT_TRUE(QTest::qWaitFor([&] { return files.width() == c.room.width(); }))
                    << files.width();
            }
            EXPECT_LE(files.width(), c.room.width());
            EXPECT_LE(files.height(), c.room.height());
        }
        QApplication::setFont(before);
    }
}

// The new text is never more open than the file it becomes, from its first moment (in a shared
// folder another user could open it while it is written), and keeps the file's permissions.
TEST(Save, TheNewTextIsNeverMoreOpenThanTheFileItBecomes) {
    const WorkingDirectory wd;
    const mode_t mask = ::umask(022);
    const struct {
        const char *name;
        mode_t before; // 0: no file yet
        mode_t after;
    } cases[] = {{"nieuw.log", 0, 0644},
                 {"prive.log", 0600, 0600},
                 {"groep.log", 0640, 0640},
                 {"alle.log", 0666, 0666},
                 {"setuid.log", 04755, 0755}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = wd.file(QString::fromLatin1(c.name));
        if (c.before != 0) {
            wd.write(QString::fromLatin1(c.name), "oud");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.before), 0);
        }
        {
            ltkw::SafeWriter writer(path);
            writer.write("nieuw");
            const QStringList temporary =
                QDir(wd.path()).entryList({".ltkw-opslaan-*"}, QDir::Files | QDir::Hidden);
            ASSERT_EQ(temporary.size(), 1);
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(wd.file(temporary.first())).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.after);
            writer.commit();
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
        EXPECT_EQ(readAll(path), "nieuw");
    }
    ::umask(mask);
}

QStringList filesIn(const QString &dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }

TEST(Save, FailuresLeaveTheOldFileAndNoPartialFile) {
    Viewer v(Logs{{"a.log", std::string(200000, 'x')}});
    DialogAnswers answers;
    v.open(0);

    // A folder that is not there. (Told to the writer directly: the file dialog itself will not
    // select a name in a folder that does not exist.)
    const QString nowhere = v.wd.file("bestaat-niet/kopie.log");
    try {
        ltkw::SafeWriter writer(nowhere);
        ADD_FAILURE() << "no error";
    } catch (const ltkw::LtkwError &e) {
        EXPECT_EQ(e.message(), "Cannot create file " + nowhere + " (No such file or directory)");
    }

    answers.boxes.clear();
    QDir(v.wd.path()).mkdir("map.log");
    answers.saveAs = v.wd.file("map.log");
    v.click("opnieuw_opslaan");
    EXPECT_EQ(answers.errorTexts(),
              QStringList{"Cannot create file " + answers.saveAs + " (Is a directory)"});

    // A disk that fills up half way: the old file stays whole.
    answers.boxes.clear();
    v.wd.write("oud.log", "oude inhoud");
    answers.saveAs = v.wd.file("oud.log");
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 50000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    v.click("opnieuw_opslaan");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(answers.errorTexts(), QStringList{"Stream write error (File too large)"});
    EXPECT_EQ(readAll(answers.saveAs), "oude inhoud");
    EXPECT_EQ(filesIn(v.wd.path()), QStringList{"oud.log"});
}

TEST(Delete, AsksAndOnYesRemovesTheFileFromDiskAndList) {
    Viewer v(Logs{{"a.log", "een"}, {"b.log", "twee"}});
    DialogAnswers answers;
    v.open(0);

    answers.boxAnswer = QMessageBox::No;
    v.click("verwijderen");
    ASSERT_EQ(answers.boxes.size(), 1u);
    const auto &box = answers.boxes[0];
    EXPECT_EQ(box.title, QStringLiteral("Verwijderen van gegevens"));
    EXPECT_EQ(box.text,
              QStringLiteral("Weet u zeker dat u deze logboekgegevens van wilt verwijderen?"));
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.defaultButton, QMessageBox::No);
    EXPECT_EQ(box.modality, Qt::ApplicationModal);
    EXPECT_TRUE(QFile::exists(v.wd.file("Logboek/a.log")));
    EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("een"));

    answers.boxAnswer = QMessageBox::Yes;
    v.click("verwijderen");
    EXPECT_FALSE(QFile::exists(v.wd.file("Logboek/a.log")));
    EXPECT_EQ(v.listed(), QStringList{"b.log"});
    EXPECT_TRUE(fileList(*v.w)->selectedItems().isEmpty());
    EXPECT_TRUE(memo(*v.w)->toPlainText().isEmpty());
    EXPECT_TRUE(button(*v.w, "Terug")->isVisible());
    EXPECT_EQ(v.w->currentLogPath(), v.w->logFolder() + "/a.log");

    v.click("verwijderen"); // empty memo: nothing
    EXPECT_EQ(answers.boxes.size(), 2u);
    EXPECT_TRUE(answers.errorTexts().isEmpty());
}

TEST(Delete, AFailureIsReportedAndTheTextStays) {
    Viewer v(Logs{{"a.log", "een"}});
    DialogAnswers answers;
    answers.boxAnswer = QMessageBox::Yes;
    v.open(0);
    const QString path = v.wd.file("Logboek/a.log");
    QFile::remove(path);
    QDir().mkpath(path + "/binnen"); // a folder where the log was: it cannot be unlinked
    v.click("verwijderen");
    EXPECT_EQ(answers.errorTexts(),
              QStringList{"Cannot delete file " + path + " (Is a directory)"});
    EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("een"));
}

TEST(Delete, WithoutALogNothingIsRemovedButTheMemoClears) {
    Viewer v(Logs{{"a.log", "een"}});
    DialogAnswers answers;
    answers.boxAnswer = QMessageBox::Yes;
    memo(*v.w)->setPlainText(QStringLiteral("getypt"));
    v.wd.write("Logboek/nieuw.log", "later gekomen");
    v.click("verwijderen");
    EXPECT_TRUE(answers.errorTexts().isEmpty());
    EXPECT_TRUE(memo(*v.w)->toPlainText().isEmpty());
    EXPECT_EQ(v.listed(), (QStringList{"a.log", "nieuw.log"}));
}

TEST(Delete, AFolderThatIsGoneKeepsTheOldList) {
    Viewer v(Logs{{"a.log", "een"}, {"b.log", "twee"}});
    DialogAnswers answers;
    answers.boxAnswer = QMessageBox::Yes;
    v.open(0);
    QDir(v.wd.file("Logboek")).removeRecursively();
    v.click("verwijderen");
    ASSERT_EQ(answers.errorTexts().size(), 1);
    EXPECT_TRUE(answers.errorTexts()[0].startsWith("I/O error"))
        << answers.errorTexts()[0].toStdString();
    EXPECT_EQ(v.listed(), (QStringList{"a.log", "b.log"}));
    EXPECT_TRUE(memo(*v.w)->toPlainText().isEmpty());
}

TEST(Print, NoDefaultPrinterIsSaid) {
    // The tests point CUPS at a scheduler that does not run: there is no printer at all.
    Viewer v(Logs{{"a.log", "een"}});
    DialogAnswers answers;
    v.open(0);
    v.click("afdrukken");
    EXPECT_EQ(answers.errorTexts(), QStringList{"There is no default printer currently selected."});
    EXPECT_EQ(button(*v.w, "afdrukken")->pos(), QPoint(370, 413));
}

// Lines that the memo has not laid out yet print as it would lay them out: a log whose runs of
// lines (a paragraph's worth each) take one letter, wide or narrow, or spaces, at lengths from
// well within the memo's width to well past it, with a tab or a character beyond ASCII here
// and there, gives the same lines before and after every paragraph is laid out.
TEST(Print, LinesNotYetLaidOutAreTheLinesTheMemoWouldShow) {
    const char letters[] = {'W', 'i', 'm', ' ', '~', 'x', '0'};
    std::string log;
    for (std::size_t i = 0; i < 3000; ++i) {
        const std::size_t run = i / 64;
        log += std::string(10 + (run * 7) % 110 + i % 4, letters[run % std::size(letters)]);
        if (i % 997 == 0)
            log += "\xc3\xa9";
        if (i % 1499 == 0)
            log += "\t";
        log += "\r\n";
    }
    Viewer v(Logs{{"a.log", log}});
    v.open(0);
    QPlainTextEdit *m = memo(*v.w);
    const QStringList before = ltkw::memoLines(*m);
    QTextDocument *doc = m->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        doc->documentLayout()->blockBoundingRect(block);
    const QStringList laidOut = ltkw::memoLines(*m);
    ASSERT_GT(laidOut.size(), 3000); // the widest lines wrap
    EXPECT_EQ(before, laidOut);
}

TEST(Print, LinesAreTheMemosWrappedLines) {
    Viewer v(Logs{{"a.log", ""}});
    const QString longLine = QStringLiteral("woord ").repeated(60).trimmed();
    memo(*v.w)->setPlainText(QStringLiteral("kort\n") + longLine + QStringLiteral("\n\nslot\n"));
    const QStringList lines = ltkw::memoLines(*memo(*v.w));
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.first(), QStringLiteral("kort"));
    EXPECT_EQ(lines.last(), QStringLiteral("slot")); // the empty last line is left out
    EXPECT_EQ(lines[lines.size() - 2], QString());
    const QStringList wrapped = lines.mid(1, lines.size() - 3);
    EXPECT_GE(wrapped.size(), 2);
    EXPECT_EQ(wrapped.join(QString()).simplified(), longLine.simplified());

    memo(*v.w)->setPlainText(QString(5000, QLatin1Char('x')));
    for (const QString &line : ltkw::memoLines(*memo(*v.w)))
        EXPECT_LE(line.size(), 4096);
}

} // namespace
