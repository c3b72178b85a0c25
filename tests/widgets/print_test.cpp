// Printing into the private CUPS scheduler that the test run starts (CUPS_DIR, CUPS_SERVER).

#include "logbook/LTKW_Res.h"
#include "logbook/file_list_box.h"
#include "logbook/log_printer.h"
#include "platform/image_button.h"
#include "viewer.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using ltkw::test::DialogAnswers;
using ltkw::test::WorkingDirectory;

namespace {

int jobsSpooled() {
    const QString spool = qEnvironmentVariable("CUPS_DIR") + QStringLiteral("/spool");
    return static_cast<int>(QDir(spool).entryList({QStringLiteral("d*-001")}, QDir::Files).size());
}

// The newest job's pages, as the spool holds it (a PDF), by pdfinfo.
int pagesOfNewestJob() {
    const QString spool = qEnvironmentVariable("CUPS_DIR") + QStringLiteral("/spool");
    const QFileInfoList jobs =
        QDir(spool).entryInfoList({QStringLiteral("d*-001")}, QDir::Files, QDir::Time);
    if (jobs.isEmpty())
        return -1;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {jobs.first().filePath()});
    if (!info.waitForFinished(30000))
        return -1;
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

bool lpadmin(const QStringList &args) {
    return QProcess::execute(QStringLiteral("lpadmin"), args) == 0;
}

bool waitForJobs(int count) {
    return QTest::qWaitFor([&] { return jobsSpooled() == count; }, 10000);
}

// The private scheduler through its own script: "stop", or "start" again as the run started it.
bool privateCups(const char *command) {
    return QProcess::execute(qEnvironmentVariable("PRIVATE_CUPS"),
                             {QString::fromLatin1(command), qEnvironmentVariable("CUPS_DIR")}) == 0;
}

// Whatever a test did to the private queue or scheduler is undone, also when it fails.
struct QueueRestored {
    ~QueueRestored() { QProcess::execute(QStringLiteral("cupsaccept"), {QStringLiteral("ltkw")}); }
};
struct SchedulerRestarted {
    ~SchedulerRestarted() {
        if (!privateCups("start"))
            ADD_FAILURE() << "the private CUPS did not start again";
    }
};

struct PrintingViewer : testing::Test {
    WorkingDirectory wd;
    std::unique_ptr<TLog1> w;
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariable("CUPS_DIR").isEmpty()) << "run under the private CUPS";
        std::string log;
        for (int i = 0; i < 150; ++i)
            log += "regel " + std::to_string(i) + "\r\n";
        wd.write("Logboek/a.log", log);
        w = std::make_unique<TLog1>();
        ltkw::test::showViewer(*w);
        ltkw::test::clickRow(*ltkw::test::fileList(*w), 0);
    }
    // Clicks the print button; with `toEnd`, waits until the print has ended.
    void print(bool toEnd = true) {
        QTest::mouseClick(ltkw::test::button(*w, "afdrukken"), Qt::LeftButton, {}, QPoint(5, 5));
        if (toEnd) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w->busy(); }, 60000));
        }
    }
    // Clicks print and keeps the print going one page a turn of the event loop.
    ltkw::PrintJob *printSlowly() {
        print(false);
        auto *job = qobject_cast<ltkw::PrintJob *>(w->job());
        if (job != nullptr)
            job->setPagesPerSlice(1);
        return job;
    }
};

// While a print runs the window is busy: a second click on print, or a key, starts nothing, and
// the first print completes. Closing the window finishes the print first, whole, then closes.
TEST_F(PrintingViewer, WhileAPrintRunsNothingElseStartsAndClosingStopsIt) {
    DialogAnswers answers;
    const int before = jobsSpooled();
    ASSERT_NE(printSlowly(), nullptr);
    print(false);
    QTest::keyClick(ltkw::test::memo(*w), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(answers.fileDialogs, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->busy(); }, 60000));
    EXPECT_TRUE(answers.errorTexts().isEmpty());
    EXPECT_TRUE(waitForJobs(before + 1));
    EXPECT_EQ(ltkw::test::button(*w, "afdrukken")->pos(), QPoint(370, 413)); // presses undone

    ASSERT_NE(printSlowly(), nullptr);
    w->close();
    EXPECT_TRUE(w->isVisible()); // until the print has ended
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 60000));
    EXPECT_FALSE(w->busy());
    EXPECT_TRUE(waitForJobs(before + 2)); // the whole log, one job
    EXPECT_TRUE(answers.errorTexts().isEmpty());
}

// A print asked while a log still comes into the memo prints the whole log: as many pages as a
// print of it once it is all in.
TEST_F(PrintingViewer, APrintAskedWhileALogComesInPrintsItWhole) {
    DialogAnswers answers;
    std::string log;
    for (int i = 0; log.size() < 200'000; ++i)
        log += "regel " + std::to_string(i) + ": oefening letterkwast\r\n";
    wd.write("Logboek/groot.log", log);
    w->setSliceBytes(4096);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ltkw::test::fileList(*w)->count() == 2; }));
    ltkw::test::clickRow(*ltkw::test::fileList(*w), 1);
    ASSERT_TRUE(w->loading());
    const int before = jobsSpooled();
    print();
    EXPECT_FALSE(w->loading());
    ASSERT_TRUE(waitForJobs(before + 1));
    const int pagesMidway = pagesOfNewestJob();
    print();
    ASSERT_TRUE(waitForJobs(before + 2));
    EXPECT_GT(pagesMidway, 60); // 45 lines a page
    EXPECT_EQ(pagesMidway, pagesOfNewestJob());
    EXPECT_TRUE(answers.errorTexts().isEmpty());
}

TEST_F(PrintingViewer, OnePrinterForTheRunAt600DotsPerInch) {
    DialogAnswers answers;
    print();
    ASSERT_NE(w->logPrinter().printer(), nullptr);
    EXPECT_EQ(w->logPrinter().printer()->printerName(), QStringLiteral("ltkw"));
    EXPECT_EQ(w->logPrinter().printer()->resolution(), 600);

    // The system's default changes; the run keeps the printer it took at its first print.
    ASSERT_TRUE(lpadmin({"-p", "ltkw2", "-E", "-v", "file:/dev/null", "-m", "raw"}));
    ASSERT_TRUE(lpadmin({"-d", "ltkw2"}));
    print();
    EXPECT_EQ(w->logPrinter().printer()->printerName(), QStringLiteral("ltkw"));
    EXPECT_TRUE(answers.errorTexts().isEmpty());
    lpadmin({"-d", "ltkw"});
    lpadmin({"-x", "ltkw2"});
}

// The printer kept from the first print is asked again at each print: a queue that refuses jobs
// now prints nothing and says so; once it accepts again, it prints.
TEST_F(PrintingViewer, AQueueThatRefusesJobsIsNoValidPrinter) {
    DialogAnswers answers;
    const QueueRestored restored;
    const int before = jobsSpooled();
    print();
    ASSERT_TRUE(waitForJobs(before + 1));
    ASSERT_EQ(QProcess::execute(QStringLiteral("cupsreject"), {QStringLiteral("ltkw")}), 0);
    print();
    EXPECT_EQ(answers.errorTexts(), QStringList{"Printer selected is not valid."});
    ASSERT_EQ(QProcess::execute(QStringLiteral("cupsaccept"), {QStringLiteral("ltkw")}), 0);
    print();
    EXPECT_EQ(answers.errorTexts().size(), 1);
    EXPECT_TRUE(waitForJobs(before + 2));
    EXPECT_EQ(ltkw::test::button(*w, "afdrukken")->pos(), QPoint(370, 413)); // press undone
}

TEST_F(PrintingViewer, AfterTheSchedulerStoppedThePrinterIsNoLongerValid) {
    DialogAnswers answers;
    const int before = jobsSpooled();
    print();
    ASSERT_TRUE(waitForJobs(before + 1));
    const SchedulerRestarted restarted;
    ASSERT_TRUE(privateCups("stop"));
    print();
    EXPECT_EQ(answers.errorTexts(), QStringList{"Printer selected is not valid."});
}

} // namespace
