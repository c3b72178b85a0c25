#include "core/logfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

class LogFileTest : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders, which TearDown deletes whole.
        folder_ = fs::temp_directory_path() /
                  ("ltkw-logfile-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string write(const std::string &name, const std::string &bytes) const {
        const std::string path = (folder_ / name).string();
        // The unnamed stream is closed at the end of this statement, so the bytes are on file
        // before the path is returned. Binary mode keeps them as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Everything one read hands over, joined.
    static std::string text(ltkw::LogFile &file) {
        std::string all;
        file.read([&](std::string_view slice) { all.append(slice); });
        return all;
    }

    fs::path folder_;
};

TEST_F(LogFileTest, ReadsTheTextBeforeTheZeroByteInSlices) {
    // A0 cannot start a UTF-8 character, so the encoding shows only after 10002 plain bytes, far
    // beyond the first 64-byte slice.
    const std::string body = std::string(10000, 'a') + "\r\n" + std::string(5000, '\xa0');
    const std::string path = write("a.log", body + std::string(1, '\0') + "rest");
    ltkw::LogFile file(path, ltkw::kMemoCapacity, 64);
    const ltkw::LogFacts facts = file.examine();
    EXPECT_EQ(facts.size, body.size());
    EXPECT_EQ(facts.encoding, ltkw::LogEncoding::Windows1252);
    EXPECT_EQ(facts.fingerprint, ltkw::examineLog(body).fingerprint);
    // Reading after examine on the same object must start at the beginning again.
    EXPECT_EQ(text(file), body);
}

// A log the game writes while it is read: the read takes what the file holds when it gets there,
// and the bytes the log gives out afterwards (to follow it from where the read ended) are of the
// same file as read, up to its end.
TEST_F(LogFileTest, WhatALogGainedWhileItWasReadIsPartOfIt) {
    const std::string path = write("groeit.log", std::string(100, 'a'));
    ltkw::LogFile file(path, ltkw::kMemoCapacity, 16);
    std::ofstream(path, std::ios::binary | std::ios::app) << "nog een regel\r\n";
    const std::string whole = std::string(100, 'a') + "nog een regel\r\n";
    EXPECT_EQ(text(file), whole);
    EXPECT_EQ(file.size(), whole.size());
    EXPECT_EQ(file.bytesFrom(whole.size() - 16), whole.substr(whole.size() - 16));
}

TEST_F(LogFileTest, RefusesWhatIsNotALogItCanRead) {
    const std::string folder = (folder_ / "map.log").string();
    fs::create_directory(folder);
    // Opening a fifo for reading normally waits for a writer, and there is none here: the
    // constructor has to refuse it without hanging.
    const std::string fifo = (folder_ / "pijp.log").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {folder, fifo, (folder_ / "weg.log").string()}) {
        try {
            ltkw::LogFile file(path);
            ADD_FAILURE() << path << " opened";
        } catch (const ltkw::LogFileError &e) {
            EXPECT_EQ(e.kind(), ltkw::LogFileError::Kind::CannotOpen);
            EXPECT_EQ(e.path(), path);
        }
    }
}

TEST_F(LogFileTest, TextOverTheCapacityIsTooLarge) {
    const std::string path = write("groot.log", std::string(100, 'x') + std::string(1, '\0'));
    // The zero byte does not count towards the capacity: the file has 101 bytes, its text 100,
    // which just fits.
    EXPECT_EQ(ltkw::LogFile(path, 100, 16).examine().size, 100u);
    ltkw::LogFile file(path, 99, 16);
    bool handedOver = false;
    try {
        file.read([&](std::string_view) { handedOver = true; });
        ADD_FAILURE() << "read";
    } catch (const ltkw::LogFileError &e) {
        EXPECT_EQ(e.kind(), ltkw::LogFileError::Kind::TooLarge);
        EXPECT_EQ(e.path(), path);
    }
    EXPECT_FALSE(handedOver) << "a text that cannot be shown is not handed over in part";
}

// A pass that assumes the wrong encoding or separators stops where the text shows it, and says
// what it found; one that assumed right reads to the end.
TEST_F(LogFileTest, APassStopsWhereTheTextDisagreesWithWhatWasAssumed) {
    const std::string ascii(1000, 'a');
    struct Case {
        const char *name;
        std::string text;
        ltkw::LogFacts assumed;
        // The slice that shows the disagreement is not handed over. With slices of 16, the byte at
        // offset 1000 lies in the one from 992 to 1007, so 992 bytes came before it. UTF-8 read as
        // Windows-1252 is known only at the end, so there all 1002 bytes are handed over and just
        // the facts differ.
        std::size_t handedOver; // bytes
        ltkw::LogEncoding found;
        bool foundSeparator;
    };
    // Only the encoding and the separator flag matter as assumptions here; the numbers stay zero.
    const ltkw::LogFacts utf8{}, withSeparators{0, ltkw::LogEncoding::Utf8, true, 0, 0},
        windows1252{0, ltkw::LogEncoding::Windows1252, false, 0, 0};
    const std::string separator = "\xe2\x80\xa8";
    for (const Case &c : {
             Case{"utf8_as_assumed", ascii + "\xc3\xa9" + ascii, utf8, 2002,
                  ltkw::LogEncoding::Utf8, false},
             Case{"windows1252_found", ascii + "\xe9" + ascii, utf8, 992,
                  ltkw::LogEncoding::Windows1252, false},
             Case{"separator_found", ascii + separator + ascii, utf8, 992, ltkw::LogEncoding::Utf8,
                  true},
             Case{"separator_assumed", ascii + separator + ascii, withSeparators, 2003,
                  ltkw::LogEncoding::Utf8, true},
             Case{"utf8_read_as_windows1252", ascii + "\xc3\xa9", windows1252, 1002,
                  ltkw::LogEncoding::Utf8, false},
             Case{"windows1252_as_assumed", ascii + "\xe9" + ascii, windows1252, 2001,
                  ltkw::LogEncoding::Windows1252, false},
         }) {
        const std::string path = write(std::string(c.name) + ".log", c.text);
        ltkw::LogFile file(path, ltkw::kMemoCapacity, 16);
        std::size_t handedOver = 0;
        const ltkw::LogFacts facts =
            file.read([&](std::string_view slice) { handedOver += slice.size(); }, &c.assumed);
        EXPECT_EQ(handedOver, c.handedOver) << c.name;
        EXPECT_EQ(facts.encoding, c.found) << c.name;
        EXPECT_EQ(facts.holdsLineSeparator, c.foundSeparator) << c.name;
    }
}

// Reading as the viewer does: each pass that finds the text to be otherwise starts again as
// what it found, and the last pass hands over the whole text; read at once or a slice at a
// time, with each step's slice bounded.
TEST_F(LogFileTest, ReadingAgainSettlesOnWhatTheTextIs) {
    const std::string text = std::string(100, 'a') + "\xe2\x80\xa8" + std::string(100, 'b') +
                             "\xe9" + std::string(100, 'c');
    const std::string path = write("beide.log", text);
    using E = ltkw::LogEncoding;
    for (const std::size_t step : {std::size_t{0}, std::size_t{1}, std::size_t{7}, SIZE_MAX}) {
        ltkw::LogFile file(path, ltkw::kMemoCapacity, 16);
        std::vector<std::pair<E, bool>> passes;
        std::string handed;
        std::size_t largest = 0;
        const auto startPass = [&](const ltkw::LogFacts &assumed) {
            passes.emplace_back(assumed.encoding, assumed.holdsLineSeparator);
            handed.clear();
            return [&](std::string_view slice) {
                handed.append(slice);
                largest = std::max(largest, slice.size());
            };
        };
        ltkw::LogFacts facts;
        if (step == 0) {
            facts = file.readAs({}, startPass);
        } else {
            ltkw::LogFile::Reading reading(file, {}, startPass);
            while (reading.next(step)) {
                EXPECT_FALSE(reading.ended());
            }
            EXPECT_TRUE(reading.ended());
            EXPECT_EQ(reading.offset(), text.size());
            facts = reading.facts();
        }
        EXPECT_EQ(passes, (std::vector<std::pair<E, bool>>{
                              {E::Utf8, false}, {E::Utf8, true}, {E::Windows1252, false}}))
            << step;
        EXPECT_EQ(facts.encoding, E::Windows1252) << step;
        EXPECT_EQ(handed, text) << step;
        // A slice never larger than asked (or than the longest character), and never larger than
        // the log's slices (plus the LF of a CR LF, which this text does not hold).
        EXPECT_LE(largest, std::min<std::size_t>(
                               step == 0 ? SIZE_MAX : std::max(step, ltkw::kMinSliceBytes), 16))
            << step;
        // What the log learnt, to follow it from there, is of the whole text.
        EXPECT_EQ(file.takeExaminer().facts().size, text.size()) << step;
    }
}

} // namespace
