#include "core/logfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class LogFileTest : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("ltkw-logfile-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string write(const std::string &name, const std::string &bytes) const {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Everything readText hands over, joined.
    static std::string text(ltkw::LogFile &file) {
        std::string all;
        file.readText([&](std::string_view slice) { all.append(slice); });
        return all;
    }

    fs::path folder_;
};

TEST_F(LogFileTest, ReadsTheTextBeforeTheZeroByteInSlices) {
    const std::string body = std::string(10000, 'a') + "\r\n" + std::string(5000, '\xa0');
    const std::string path = write("a.log", body + std::string(1, '\0') + "rest");
    ltkw::LogFile file(path, ltkw::kMemoCapacity, 64);
    EXPECT_EQ(file.facts().size, body.size());
    EXPECT_EQ(file.facts().encoding, ltkw::LogEncoding::Windows1252);
    EXPECT_EQ(file.facts().fingerprint, ltkw::examineLog(body).fingerprint);
    EXPECT_EQ(text(file), body);
}

TEST_F(LogFileTest, RefusesWhatIsNotALogItCanRead) {
    const std::string folder = (folder_ / "map.log").string();
    fs::create_directory(folder);
    const std::string fifo = (folder_ / "pijp.log").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {folder, fifo, (folder_ / "weg.log").string()}) {
        try {
            ltkw::LogFile file(path);
            ADD_FAILURE() << path << " opened";
        } catch (const ltkw::LogFileError &e) {
            EXPECT_EQ(e.kind(), ltkw::LogFileError::Kind::CannotOpen);
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
        }
    }
}

TEST_F(LogFileTest, TextOverTheCapacityIsTooLarge) {
    const std::string path = write("groot.log", std::string(100, 'x') + std::string(1, '\0'));
    EXPECT_EQ(ltkw::LogFile(path, 100, 16).facts().size, 100u);
    try {
        ltkw::LogFile file(path, 99, 16);
        ADD_FAILURE() << "opened";
    } catch (const ltkw::LogFileError &e) {
        EXPECT_EQ(e.kind(), ltkw::LogFileError::Kind::TooLarge);
        EXPECT_STREQ(e.what(), "Text exceeds memo capacity");
    }
}

// A log that changes between being examined and being read is refused, not half shown.
TEST_F(LogFileTest, ALogThatChangesWhileItIsReadCannotBeOpened) {
    const std::string body(5000, 'w');
    struct Change {
        const char *name;
        std::string bytes;
    };
    for (const Change &change :
         {Change{"shrank", body.substr(0, 100)}, Change{"zero_byte", std::string(10, '\0') + body},
          Change{"other_text", std::string(5000, 'v')}}) {
        const std::string path = write(std::string(change.name) + ".log", body);
        ltkw::LogFile file(path, ltkw::kMemoCapacity, 256);
        write(std::string(change.name) + ".log", change.bytes);
        EXPECT_THROW(text(file), ltkw::LogFileError) << change.name;
    }
}

} // namespace
