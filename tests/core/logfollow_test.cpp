#include "core/logfollow.h"

#include "core/filestamp.h"
#include "core/logfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Kind = ltkw::LogChange::Kind;

// A file in memory: its bytes now, read as a LogFile reads them (no further than the capacity).
class Bytes final : public ltkw::FileContents {
  public:
    Bytes(std::string content, std::size_t capacity)
        : content_(std::move(content)), capacity_(capacity) {}
    void set(std::string content) { content_ = std::move(content); }
    [[nodiscard]] std::size_t size() const override { return content_.size(); }
    [[nodiscard]] std::size_t capacity() const override { return capacity_; }
    [[nodiscard]] std::string bytesFrom(std::size_t offset, std::size_t count) override {
        const std::size_t end = std::min(content_.size(), capacity_);
        return offset < end ? content_.substr(offset, std::min(count, end - offset)) : "";
    }

  private:
    std::string content_;
    std::size_t capacity_;
};

// The follower of `content` as the memo read it: its text up to a zero byte, examined.
ltkw::LogFollower readText(Bytes &file, const std::string &content) {
    const std::size_t zero = content.find('\0');
    const std::string text = content.substr(0, zero);
    ltkw::LogExaminer examiner;
    examiner.add(text);
    const ltkw::LogFacts facts = examiner.facts();
    return {file, text.size(), std::move(examiner), zero != std::string::npos, facts};
}

std::string times(const std::string &piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

const char *kindName(Kind kind) {
    switch (kind) {
    case Kind::Unchanged:
        return "Unchanged";
    case Kind::Appended:
        return "Appended";
    case Kind::ReadAgain:
        return "ReadAgain";
    case Kind::Stopped:
        return "Stopped";
    }
    return "?";
}

struct Step {
    std::string now; // the whole file as it is now
    Kind kind;
    std::string added = {}; // the bytes to show
};

const std::string kLs = "\xE2\x80\xA8"; // line separator
const std::string kBlock(ltkw::LogFollower::kFirstBlock + 500, 'a');
const std::string kRepeated = times("zelfde regel\r\n", 10);

// Each rule of following, as a log read once and then found changed, step after step.
TEST(LogFollower, FollowsByTheRules) {
    const struct {
        const char *name;
        std::string read;
        std::vector<Step> steps;
        std::size_t capacity = ltkw::kMemoCapacity;
    } cases[] = {
        {"nothing added", "een\r\n", {{"een\r\n", Kind::Unchanged}}},
        {"a line", "een\r\n", {{"een\r\ntwee\r\n", Kind::Appended, "twee\r\n"}}},
        {"to an empty log", "", {{"een\r\n", Kind::Appended, "een\r\n"}}},
        {"lines with LF and CR",
         "een\n",
         {{"een\ntwee\ndrie\rvier\r\n", Kind::Appended, "twee\ndrie\rvier\r\n"}}},
        {"a line in two parts: the first waits",
         "een\r\n",
         {{"een\r\ntw", Kind::Unchanged}, {"een\r\ntwee\r\n", Kind::Appended, "twee\r\n"}}},
        {"only whole lines of what was added",
         "een\r\n",
         {{"een\r\ntwee\r\ndr", Kind::Appended, "twee\r\n"},
          {"een\r\ntwee\r\ndrie\r\n", Kind::Appended, "drie\r\n"}}},
        {"the end of a last line read unfinished",
         "een\r\ntw",
         {{"een\r\ntwee\r\n", Kind::Appended, "ee\r\n"}}},
        {"a CR last waits for a possible LF",
         "een\r\n",
         {{"een\r\ntwee\r", Kind::Unchanged}, {"een\r\ntwee\r\n", Kind::Appended, "twee\r\n"}}},
        {"a CR before more text ends its line",
         "een\r\n",
         {{"een\r\ntwee\rdr", Kind::Appended, "twee\r"}}},
        {"the LF of a CR read before is one break with it",
         "een\r",
         {{"een\r\n", Kind::Unchanged}, {"een\r\ntwee\r\n", Kind::Appended, "twee\r\n"}}},
        {"the LF of a CR read before, with a line",
         "een\r",
         {{"een\r\ntwee\r\n", Kind::Appended, "twee\r\n"}}},
        {"Windows-1252",
         "Ren\xE9\x65\r\n",
         {{"Ren\xE9\x65\r\n\x80 5\r\n", Kind::Appended, "\x80 5\r\n"}}},
        {"UTF-8",
         "caf\xC3\xA9\r\n",
         {{"caf\xC3\xA9\r\nna\xC3\xAF\x65\r\n", Kind::Appended, "na\xC3\xAF\x65\r\n"}}},
        {"Windows-1252 bytes after UTF-8",
         "caf\xC3\xA9\r\n",
         {{"caf\xC3\xA9\r\n\xE9\r\n", Kind::ReadAgain}}},
        {"line separators in a log without them",
         "een\r\n",
         {{"een\r\na" + kLs + "b\r\n", Kind::ReadAgain}}},
        {"line separators in a log that holds them",
         "a" + kLs + "b\r\n",
         {{"a" + kLs + "b\r\nc" + kLs + "d\r\n", Kind::Appended, "c" + kLs + "d\r\n"}}},
        {"a paragraph mark", "een\r\n", {{"een\r\n\xE2\x80\xA9\r\n", Kind::ReadAgain}}},
        {"a frame mark", "een\r\n", {{"een\r\nx\xEF\xB7\x90\r\n", Kind::ReadAgain}}},
        {"a zero byte ends the text, and following",
         "een\r\n",
         {{std::string("een\r\ntwee\r\n\0drie\r\n", 17), Kind::Stopped, "twee\r\n"},
          {std::string("een\r\ntwee\r\n\0drie\r\nvier\r\n", 23), Kind::Unchanged}}},
        {"a zero byte ends a line unfinished",
         "een\r\n",
         {{std::string("een\r\ntw\0ee\r\n", 12), Kind::Stopped, "tw"}}},
        {"a zero byte right at the end read",
         "een\r\n",
         {{std::string("een\r\n\0twee\r\n", 12), Kind::Stopped},
          {std::string("een\r\n\0twee\r\ndrie\r\n", 18), Kind::Unchanged}}},
        {"a text read up to a zero byte, written anew",
         std::string("een\r\n\0oud", 9),
         {{std::string("een\r\n\0oud en meer\r\n", 19), Kind::Unchanged},
          {"anders\r\n", Kind::ReadAgain}}},
        {"a text read up to a zero byte, its last bytes changed",
         kBlock + std::string("\r\n\0", 3),
         {{kBlock.substr(1) + std::string("b\r\n\0", 4), Kind::ReadAgain}}},
        {"grown past the capacity",
         "een\r\n",
         {{"een\r\ntwee\r\ndrie\r\nvier\r\n", Kind::Stopped},
          {"een\r\ntwee\r\ndrie\r\nvier\r\nvijf\r\n", Kind::Unchanged},
          {"anders\r\n", Kind::ReadAgain}},
         16},
        {"a zero byte within the capacity of a file past it",
         "een\r\n",
         {{std::string("een\r\ntwee\r\n\0drie\r\nvier\r\n", 23), Kind::Stopped, "twee\r\n"}},
         16},
        {"shrunk", "een\r\ntwee\r\n", {{"een\r\n", Kind::ReadAgain}}},
        {"shrunk to nothing", "een\r\n", {{"", Kind::ReadAgain}}},
        // Past the first block, so that only the last bytes read tell.
        {"its last bytes changed",
         kBlock + "\r\n",
         {{kBlock.substr(1) + "b\r\nmeer\r\n", Kind::ReadAgain}}},
        // Written over in place, not cut short first: the bytes before the old end are as they
        // were (game logs repeat their lines), its first line is not. It was once taken as an
        // append, showing the old first line with the new last one, a text never on disk.
        {"its first block changed",
         "regel A\r\n" + kRepeated,
         {{"regel B\r\n" + kRepeated + "zelfde regel\r\n", Kind::ReadAgain}}},
        // The first block grows with the text until it is whole: a change in what was
        // appended to a short text is seen.
        {"the first block grows with an append",
         "een\r\n",
         {{"een\r\n" + kBlock + "\r\n", Kind::Appended, kBlock + "\r\n"},
          {"een\r\nb" + kBlock.substr(1) + "\r\nmeer\r\n", Kind::ReadAgain}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes file(c.read, c.capacity);
        ltkw::LogFollower follower = readText(file, c.read);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step &step = c.steps[i];
            file.set(step.now);
            const ltkw::LogChange change = follower.follow(file);
            EXPECT_STREQ(kindName(change.kind), kindName(step.kind));
            EXPECT_EQ(change.added, step.added);
            if (change.kind == Kind::ReadAgain)
                break;
            // What it has read is the file's text up to there, and its fingerprint is that
            // text's: what was followed opens as the same text.
            const std::string read = step.now.substr(0, follower.bytes());
            EXPECT_EQ(read.find('\0'), std::string::npos);
            EXPECT_EQ(follower.facts().fingerprint, ltkw::examineLog(read).fingerprint);
        }
    }
}

// What was added comes decoded as the text was read, every line break one '\n'.
TEST(LogFollower, AddedTextIsDecodedAsTheLogWasRead) {
    const struct {
        std::string read;
        std::string now;
        std::u16string text;
    } cases[] = {
        {"Ren\xE9\x65\r\n", "Ren\xE9\x65\r\n\x80 5\r\ndrie\rvier\n", u"\u20AC 5\ndrie\nvier\n"},
        {"caf\xC3\xA9\r\n", "caf\xC3\xA9\r\nna\xC3\xAF\x65\r\n", u"na\u00EFe\n"},
        {"a" + kLs + "b\r\n", "a" + kLs + "b\r\nc" + kLs + "d\r\n", u"c\u2028d\n"},
    };
    for (const auto &c : cases) {
        Bytes file(c.read, ltkw::kMemoCapacity);
        ltkw::LogFollower follower = readText(file, c.read);
        file.set(c.now);
        EXPECT_EQ(follower.follow(file).text, c.text) << c.now;
    }
}

// The follower reads a real log file through LogFile, opened anew at each change.
TEST(LogFollower, FollowsALogFileOnDisk) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("ltkw-logfollow-" + std::to_string(::getpid()) + ".log"))
                                 .string();
    std::ofstream(path, std::ios::binary) << "een\r\n";
    std::optional<ltkw::LogFollower> follower;
    {
        ltkw::LogFile log(path);
        const ltkw::LogFacts facts = log.examine();
        ltkw::LogFileBytes bytes(log);
        follower.emplace(bytes, facts.size, log.takeExaminer(), log.endedAtZeroByte(), facts);
    }
    std::ofstream(path, std::ios::binary | std::ios::app) << "twee\r\ndr";
    {
        ltkw::LogFile log(path);
        ltkw::LogFileBytes bytes(log);
        const ltkw::LogChange change = follower->follow(bytes);
        EXPECT_EQ(change.kind, Kind::Appended);
        EXPECT_EQ(change.added, "twee\r\n");
    }
    std::ofstream(path, std::ios::binary) << "anders\r\n";
    {
        ltkw::LogFile log(path);
        ltkw::LogFileBytes bytes(log);
        EXPECT_EQ(follower->follow(bytes).kind, Kind::ReadAgain);
    }
    std::remove(path.c_str());
}

// inotify is trusted only on file systems known to be local; every other one (network, cluster,
// FUSE, and any type not known here) is polled as well.
TEST(InotifyMissesRemoteWrites, ByFileSystemType) {
    const struct {
        const char *name;
        std::uint64_t type;
        bool missed;
    } cases[] = {
        {"NFS", 0x6969, true},
        {"SMB", 0x517B, true},
        {"SMB2", 0xFE534D42, true},
        {"CIFS", 0xFF534D42, true},
        {"FUSE", 0x65735546, true},
        {"9p", 0x01021997, true},
        {"Ceph", 0x00C36400, true},
        {"AFS", 0x5346414F, true},
        {"Coda", 0x73757245, true},
        {"GlusterFS over FUSE", 0x65735546, true},
        {"an unknown type", 0x12345678, true},
        {"zero", 0, true},
        {"ext4", 0xEF53, false},
        {"XFS", 0x58465342, false},
        {"btrfs", 0x9123683E, false},
        {"f2fs", 0xF2F52010, false},
        {"tmpfs", 0x01021994, false},
        {"ramfs", 0x858458F6, false},
        {"vfat", 0x4D44, false},
        {"exFAT", 0x2011BAB0, false},
        {"ntfs3", 0x5346544E, false},
        {"ISO 9660", 0x9660, false},
        {"UDF", 0x15013346, false},
        {"overlay", 0x794C7630, false},
        {"proc", 0x9FA0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ltkw::inotifyMissesRemoteWrites(c.type), c.missed) << c.name;
}

// The decision for a real path: /proc lies on no remote file system, and a path whose file
// system cannot be told is polled, as it may lie on one.
TEST(InotifyMissesRemoteWrites, AtAPath) {
    EXPECT_FALSE(ltkw::inotifyMissesRemoteWritesAt("/proc"));
    EXPECT_TRUE(ltkw::inotifyMissesRemoteWritesAt("/nonexistent/ltkw/Logboek"));
}

// A poll sees a change where the stamps differ, and where the first was taken within the
// coarsest time tick of its modification time (another change in that tick leaves it as it was).
TEST(PollSeesChange, ComparesStampsAndDistrustsRecentOnes) {
    constexpr std::int64_t kSecond = 1'000'000'000;
    constexpr std::int64_t kModified = 1'700'000'000 * kSecond;
    const ltkw::FileStamp old{true, 1, 100, 10, kModified, kModified};
    const auto with = [&](auto change) {
        ltkw::FileStamp s = old;
        change(s);
        return s;
    };
    const struct {
        const char *name;
        ltkw::FileStamp before;
        std::int64_t taken;
        ltkw::FileStamp now;
        bool changed;
    } cases[] = {
        {"the same, long after", old, kModified + 10 * kSecond, old, false},
        {"grown", old, kModified + 10 * kSecond, with([](auto &s) { s.size = 11; }), true},
        {"another file", old, kModified + 10 * kSecond, with([](auto &s) { s.inode = 101; }), true},
        {"another device", old, kModified + 10 * kSecond, with([](auto &s) { s.device = 2; }),
         true},
        {"modified", old, kModified + 10 * kSecond, with([](auto &s) { s.modifiedNs += kSecond; }),
         true},
        {"changed", old, kModified + 10 * kSecond, with([](auto &s) { s.changedNs += 1; }), true},
        {"gone", old, kModified + 10 * kSecond, ltkw::FileStamp{}, true},
        {"come", ltkw::FileStamp{}, kModified, old, true},
        {"still not there", ltkw::FileStamp{}, kModified, ltkw::FileStamp{}, false},
        {"the same, taken in its tick", old, kModified + kSecond, old, true},
        {"the same, taken just past its tick", old, kModified + 2 * kSecond, old, false},
        {"the same, modified a second ahead of the clock", old, kModified - kSecond, old, true},
        {"the same, modified an hour ahead of the clock", old, kModified - 3600 * kSecond, old,
         false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ltkw::pollSeesChange(c.before, c.taken, c.now), c.changed) << c.name;
}

// A real file's stamp tells an append, a replacement under its name, and its removal.
TEST(PollSeesChange, StampsOfARealFile) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("ltkw-stamp-" + std::to_string(::getpid()) + ".log"))
                                 .string();
    std::ofstream(path, std::ios::binary) << "een\r\n";
    const ltkw::FileStamp first = ltkw::stampOf(path);
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 5);
    std::ofstream(path, std::ios::binary | std::ios::app) << "twee\r\n";
    const ltkw::FileStamp grown = ltkw::stampOf(path);
    EXPECT_EQ(grown.size, 11);
    EXPECT_EQ(grown.inode, first.inode);
    const std::string other = path + ".new";
    std::ofstream(other, std::ios::binary) << "een\r\ntwee\r\n";
    const ltkw::FileStamp replacement = ltkw::stampOf(other);
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    const ltkw::FileStamp replaced = ltkw::stampOf(path);
    EXPECT_EQ(replaced.inode, replacement.inode);
    EXPECT_NE(replaced.inode, grown.inode);
    EXPECT_TRUE(ltkw::pollSeesChange(grown, ltkw::wallClockNs(), replaced));
    std::remove(path.c_str());
    EXPECT_FALSE(ltkw::stampOf(path).exists);
}

} // namespace
