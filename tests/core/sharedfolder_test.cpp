// The shared folder's rule for links, and paths followed by it: a link in a sticky folder that
// every user may write to leads on only where it is the follower's or the folder owner's.

#include "core/sharedfolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr uid_t kMe = 1000;
constexpr uid_t kOwner = 0;
constexpr uid_t kOther = 1001;

TEST(LinkRule, FollowsOnlyWhatTheKernelsProtectionWouldFollow) {
    const struct {
        mode_t folder;
        uid_t link;
        bool follows;
    } cases[] = {
        {01777, kMe, true},     // the follower's own link
        {01777, kOwner, true},  // the folder owner's
        {01777, kOther, false}, // another user's, in a shared folder
        {01773, kOther, false}, // writable by others, not by the group: still shared
        {00777, kOther, true},  // not sticky: the folder's owner trusts everyone alike
        {01775, kOther, true},  // sticky, not writable by others: only trusted users add names
        {01770, kOther, true},  {00755, kOther, true},
    };
    for (const auto &c : cases) {
        struct stat folder {};
        folder.st_mode = S_IFDIR | c.folder;
        folder.st_uid = kOwner;
        EXPECT_EQ(ltkw::mayFollowLink(folder, c.link, kMe), c.follows)
            << std::oct << c.folder << std::dec << " link of " << c.link;
    }
    // A shared folder the follower owns: another user's link in it is still not followed, as
    // the kernel decides by the link's owner alone.
    struct stat mine {};
    mine.st_mode = S_IFDIR | 01777;
    mine.st_uid = kMe;
    EXPECT_FALSE(ltkw::mayFollowLink(mine, kOther, kMe));
    EXPECT_TRUE(ltkw::mayFollowLink(mine, kMe, kMe));
}

// A save follows less: only links of the user's or root's, in a folder of the user's or root's,
// whatever the folder's mode (a pupil's own folder, or a shared one of the pupil's).
TEST(LinkRule, AWriteFollowsOnlyLinksNoOtherUserCouldHaveAimed) {
    const struct {
        mode_t mode;
        uid_t folderOwner;
        uid_t link;
        bool reads;
        bool writes;
    } cases[] = {
        {01777, kOwner, kMe, true, true},      {01777, kOwner, kOwner, true, true},
        {01777, kOwner, kOther, false, false}, {00755, kOther, kOther, true, false},
        {00777, kOther, kOther, true, false},  {01777, kOther, kOther, true, false},
        {00755, kMe, kMe, true, true},         {00755, kMe, kOther, true, false},
        {00755, kOwner, kOther, true, false},
    };
    for (const auto &c : cases) {
        struct stat folder {};
        folder.st_mode = S_IFDIR | c.mode;
        folder.st_uid = c.folderOwner;
        EXPECT_EQ(ltkw::mayFollowLink(folder, c.link, kMe, ltkw::Trust::Reading), c.reads)
            << std::oct << c.mode << std::dec << " of " << c.folderOwner << ", link of " << c.link;
        EXPECT_EQ(ltkw::mayFollowLink(folder, c.link, kMe, ltkw::Trust::Writing), c.writes)
            << std::oct << c.mode << std::dec << " of " << c.folderOwner << ", link of " << c.link;
    }
}

TEST(LinkRule, AStickyFolderLetsOnlyOwnersAndRootReplaceAName) {
    struct stat folder {};
    folder.st_mode = S_IFDIR | 01777;
    folder.st_uid = kOwner;
    EXPECT_TRUE(ltkw::stickyLets(folder, kMe, kMe));
    EXPECT_FALSE(ltkw::stickyLets(folder, kOther, kMe));
    EXPECT_TRUE(ltkw::stickyLets(folder, kOther, 0));
    folder.st_uid = kMe;
    EXPECT_TRUE(ltkw::stickyLets(folder, kOther, kMe));
    folder.st_mode = S_IFDIR | 0777;
    folder.st_uid = kOwner;
    EXPECT_TRUE(ltkw::stickyLets(folder, kOther, kMe));
}

// A folder of the test's own, root's, with links given to other users.
class SharedFolder : public testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to give links to other users";
        char name[] = "/tmp/ltkw-shared-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        ASSERT_EQ(::mkdir(path("gedeeld").c_str(), 0755), 0);
        ASSERT_EQ(::chmod(path("gedeeld").c_str(), 01777), 0);
        ASSERT_EQ(::mkdir(path("privé").c_str(), 0700), 0);
        write("privé/geheim", "sleutel\n");
        write("gedeeld/eigen.log", "eigen\n");
    }
    void TearDown() override {
        if (!dir_.empty())
            (void)std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    [[nodiscard]] std::string path(const std::string &relative) const {
        return dir_ + "/" + relative;
    }
    void write(const std::string &relative, const std::string &text) const {
        const int fd = ::open(path(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }
    void link(const std::string &target, const std::string &relative, uid_t owner) const {
        ASSERT_EQ(::symlink(target.c_str(), path(relative).c_str()), 0);
        ASSERT_EQ(::lchown(path(relative).c_str(), owner, 0), 0);
    }
    // The text read through `relative`, or "errno N" / "foreign".
    [[nodiscard]] std::string readThrough(const std::string &relative) const {
        bool foreign = false;
        const int fd = ltkw::openForReading(path(relative), &foreign);
        if (fd < 0)
            return foreign ? "foreign" : "errno " + std::to_string(errno);
        char text[64] = {};
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    }

    std::string dir_;
};

TEST_F(SharedFolder, OpensThroughTrustedLinksOnly) {
    link(path("privé/geheim"), "gedeeld/sleutel.log", kOther);
    link(path("privé/geheim"), "gedeeld/van-root.log", 0);
    link("eigen.log", "gedeeld/relatief.log", 0);
    link(path("privé"), "gedeeld/map", kOther);
    link("van-root.log", "gedeeld/keten.log", 0);      // root's link to root's link
    link("sleutel.log", "gedeeld/via.log", 0);         // root's link to another's link
    ASSERT_EQ(::mkdir(path("open").c_str(), 0777), 0); // not sticky
    link(path("privé/geheim"), "open/los.log", kOther);
    const struct {
        std::string name;
        std::string read;
    } cases[] = {
        {"gedeeld/eigen.log", "eigen\n"},
        {"gedeeld/sleutel.log", "foreign"},
        {"gedeeld/van-root.log", "sleutel\n"},
        {"gedeeld/relatief.log", "eigen\n"},
        {"gedeeld/map/geheim", "foreign"}, // another's link as a folder on the way
        {"gedeeld/keten.log", "sleutel\n"},
        {"gedeeld/via.log", "foreign"},
        {"open/los.log", "sleutel\n"},
        {"gedeeld/niet-er.log", "errno " + std::to_string(ENOENT)},
        {"gedeeld/eigen.log/x", "errno " + std::to_string(ENOTDIR)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readThrough(c.name), c.read) << c.name;
}

TEST_F(SharedFolder, PlacesANameAtTheEndOfTrustedLinksAndNeverThroughOthers) {
    link(path("privé/nieuw"), "gedeeld/dangling.log", kOther);
    link(path("privé/nieuw"), "gedeeld/mijn.log", 0);
    link("mijn.log", "gedeeld/rond.log", 0);
    link("rond2.log", "gedeeld/rond1.log", 0);
    link("rond1.log", "gedeeld/rond2.log", 0);

    ltkw::PlacedName other = ltkw::placeName(path("gedeeld/dangling.log"));
    ASSERT_EQ(other.error, 0);
    EXPECT_EQ(other.name, "dangling.log"); // the link itself, not where it points
    struct stat st {};
    ASSERT_EQ(::fstat(other.folder.get(), &st), 0);
    EXPECT_TRUE((st.st_mode & S_ISVTX) != 0);

    for (const char *own : {"gedeeld/mijn.log", "gedeeld/rond.log"}) {
        ltkw::PlacedName mine = ltkw::placeName(path(own));
        ASSERT_EQ(mine.error, 0) << own;
        EXPECT_EQ(mine.name, "nieuw") << own;
        ASSERT_EQ(::fstat(mine.folder.get(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << own; // in the private folder
    }
    EXPECT_EQ(ltkw::placeName(path("gedeeld/rond1.log")).error, ELOOP);

    ltkw::PlacedName asLink = ltkw::placeName(path("gedeeld/mijn.log"), false);
    ASSERT_EQ(asLink.error, 0);
    EXPECT_EQ(asLink.name, "mijn.log");
    EXPECT_EQ(ltkw::placeName(path("gedeeld/../privé/geheim")).name, "geheim");
}

} // namespace
