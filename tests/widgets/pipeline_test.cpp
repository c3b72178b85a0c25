// Generated logs through the real window: each is opened in the memo and saved again, and the
// bytes on disk must be the log's text with CR LF line breaks, byte for byte, whatever
// characters it holds: those a text document keeps as its own marks too. The logs follow
// one another in one window, as a user opens them: a small log after one with a word of
// megabytes once froze the window for minutes (the old document was laid out again with the
// new wrap mode).

#include "core/logslice.h"
#include "logbook/LTKW_Res.h"
#include "logbook/file_list_box.h"
#include "saved_log.h"
#include "viewer.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

using ltkw::test::button;
using ltkw::test::DialogAnswers;
using ltkw::test::fileList;
using ltkw::test::memo;
using ltkw::test::WorkingDirectory;

namespace {

// A log made of the pieces that have broken decoders and documents before: runs of UTF-8
// continuation bytes, characters that straddle slice boundaries, runs of lone CRs, zero bytes,
// separators, the characters a text document keeps as its own marks, no-break spaces.
std::string generatedLog(std::mt19937 &random, std::size_t longRun) {
    static const char *const pieces[] = {"woord ",
                                         "\r\n",
                                         "\r",
                                         "\n",
                                         "\r\r\r\r",
                                         "\xc3\xa9",
                                         "\xe2\x82\xac",
                                         "\xf0\x9f\x98\x80",
                                         "\xf0\x90\x80\x80",
                                         "\xe9",
                                         "\x80\x81\x8d",
                                         "\xe2\x80\xa8",
                                         "\xe2\x80\xa9",
                                         "\xef\xb7\x90",
                                         "\xef\xb7\x91",
                                         "\xef\xbb\xbf",
                                         "\xc2\x85",
                                         "\xc2\xa0",
                                         "\xe2\x82",
                                         "-",
                                         "\t"};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::string log;
    const std::size_t count = random() % 60;
    for (std::size_t i = 0; i < count; ++i)
        log += pieces[pick(random)];
    if (random() % 40 == 0)
        log.insert(random() % (log.size() + 1), 1, '\0');
    if (longRun > 0) // a long run of one byte 0x80..0xBF, somewhere in the log
        log.insert(random() % (log.size() + 1),
                   std::string(longRun, static_cast<char>(0x80 + random() % 0x40)));
    return log;
}

TEST(Pipeline, GeneratedLogsSaveBackByteForByte) {
    WorkingDirectory wd;
    QDir(wd.path()).mkpath(QStringLiteral("Logboek"));
    DialogAnswers answers;
    answers.saveAs = wd.file(QStringLiteral("opgeslagen.log"));
    TLog1 w;
    // Shown, as a user sees it: the memo lays out its text at its own width.
    ltkw::test::showViewer(w);
    std::mt19937 random(20261215);
    for (int round = 0; round < 300; ++round) {
        const std::size_t longRun = round % 100 == 99 ? (std::size_t{3} << 20) + round : 0;
        const std::string log = generatedLog(random, longRun);
        const std::size_t sliceBytes = longRun > 0 ? ltkw::kSliceBytes : 1 + random() % 24;
        wd.write(QStringLiteral("Logboek/log.log"), log);
        w.setSliceBytes(sliceBytes);
        fileList(w)->reread();
        fileList(w)->setCurrentRow(0);
        const std::string expected = ltkw::test::expectedSavedBytes(log);
        if (expected.empty()) {
            EXPECT_TRUE(memo(w)->document()->isEmpty()) << "round " << round;
            continue; // nothing to save
        }
        QTest::mouseClick(button(w, "opnieuw_opslaan"), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(ltkw::test::readAll(answers.saveAs), expected)
            << "round " << round << ", slices of " << sliceBytes << ", log of " << log.size();
    }
    EXPECT_TRUE(answers.errorTexts().isEmpty()) << answers.errorTexts().join(u'\n').toStdString();
}

} // namespace
