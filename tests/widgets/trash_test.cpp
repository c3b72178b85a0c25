#include "logbook/LTKW_Res.h"
#include "viewer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using ltkw::test::DialogAnswers;
using ltkw::test::fileList;
using ltkw::test::listedNames;
using ltkw::test::Logs;
using ltkw::test::memo;
using ltkw::test::readAll;
using ltkw::test::WorkingDirectory;
using Viewer = ltkw::test::ShownViewer;

namespace {

// Users other than root, for deletions that root's rights would let through.
constexpr uid_t kPupil = 65534;   // deletes
constexpr uid_t kTeacher = 65533; // owns a log the pupil may not delete

// The home trash of the run (the tests' main points the data folder at a folder of its own;
// GIO reads it once per process, so every test here uses that one).
QString dataHome() { return QFile::decodeName(qgetenv("XDG_DATA_HOME")); }
QString homeTrash() { return dataHome() + QStringLiteral("/Trash"); }

QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

// Each test starts with an empty home trash owned by root, and leaves it so.
class Trash : public testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    static void reset() {
        QFile::remove(homeTrash()); // a plain file in its place, left by a test
        QDir(homeTrash()).removeRecursively();
        if (::geteuid() == 0)
            (void)::chown(QFile::encodeName(dataHome()).constData(), 0, 0);
    }

    // Root only: the home (data folder) becomes `uid`'s, and the working directory may be
    // entered by others, so that `uid` can work there.
    static void lendHome(uid_t uid, const WorkingDirectory &wd) {
        ASSERT_EQ(::chown(QFile::encodeName(dataHome()).constData(), uid, 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(wd.path()).constData(), 0755), 0);
    }
};

#define SKIP_UNLESS_ROOT(why)                                                                      \
    if (::geteuid() != 0)                                                                          \
    GTEST_SKIP() << "needs root to " why

// Runs `deletion` with `uid` as the effective user, as that user would run the viewer.
void asUser(uid_t uid, const std::function<void()> &deletion) {
    ASSERT_EQ(::seteuid(uid), 0);
    deletion();
    ASSERT_EQ(::seteuid(0), 0);
}

void answerYesAndDelete(QWidget &deleteButton, DialogAnswers &answers) {
    answers.boxAnswer = QMessageBox::Yes;
    QTest::mouseClick(&deleteButton, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(answers.boxes.empty());
    EXPECT_EQ(answers.boxes.front().icon, QMessageBox::Warning); // the question
}

void deleteShownLog(const Viewer &v) {
    DialogAnswers answers;
    answerYesAndDelete(*ltkw::test::button(*v.w, "verwijderen"), answers);
    EXPECT_TRUE(answers.errorTexts().isEmpty());
}

// A file system of its own at `folder` while it lives.
class Mount {
  public:
    // A tmpfs whose top only root may write: no user can make a trash there.
    static bool tmpfs(const QString &folder) {
        return ::mount("ltkw-test", QFile::encodeName(folder).constData(), "tmpfs", 0,
                       "mode=0755,size=8m") == 0;
    }
    // An ext4 image through a loop device: a stick's file system, where a trash can be made.
    static bool ext4(const QString &folder, const QString &image) {
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(8 << 20))
            return false;
        file.close();
        return QProcess::execute("mkfs.ext4", {"-q", "-F", image}) == 0 &&
               QProcess::execute("mount", {"-o", "loop", image, folder}) == 0;
    }

    explicit Mount(QString folder) : folder_(std::move(folder)) {}
    ~Mount() { ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH); }
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;

  private:
    QString folder_;
};

// A log book viewer whose working directory is the top of another file system.
struct ViewerOnDisk {
    WorkingDirectory wd;
    std::unique_ptr<Mount> mount;
    std::unique_ptr<TLog1> w;

    [[nodiscard]] QString disk() const { return wd.file("schijf"); }
    [[nodiscard]] QString log(const QString &name) const { return disk() + "/Logboek/" + name; }

    // Makes the disk's folder and mounts a file system on it with `mountOn`, unmounted with the
    // viewer. False where this machine cannot mount one.
    [[nodiscard]] bool mountDisk(const std::function<bool(const QString &)> &mountOn) {
        if (!QDir().mkpath(disk())) {
            ADD_FAILURE() << "cannot make " << disk().toStdString();
            return false;
        }
        if (!mountOn(disk()))
            return false;
        mount = std::make_unique<Mount>(disk());
        return true;
    }

    // Writes the logs and shows the viewer on them.
    void show(const Logs &logs) {
        ASSERT_TRUE(QDir::setCurrent(disk()));
        ASSERT_TRUE(QDir().mkpath(disk() + "/Logboek"));
        for (const auto &[name, bytes] : logs)
            wd.write("schijf/Logboek/" + name, bytes);
        w = std::make_unique<TLog1>();
        ltkw::test::showViewer(*w);
    }
    ~ViewerOnDisk() {
        w.reset();
        QDir::setCurrent(wd.path());
    }
};

TEST_F(Trash, ADeletedLogCanBeRestoredFromTheTrash) {
    Viewer v(Logs{{"a.log", "een\r\ntwee"}, {"b.log", "drie"}});
    v.open(0);
    deleteShownLog(v);

    EXPECT_FALSE(QFile::exists(v.wd.file("Logboek/a.log")));
    EXPECT_EQ(readAll(homeTrash() + "/files/a.log"), "een\r\ntwee");
    const std::string info = readAll(homeTrash() + "/info/a.log.trashinfo");
    EXPECT_NE(info.find("Path=" + v.wd.file("Logboek/a.log").toStdString()), std::string::npos)
        << info;
    // The rest is as after any delete.
    EXPECT_EQ(v.listed(), QStringList{"b.log"});
    EXPECT_TRUE(fileList(*v.w)->selectedItems().isEmpty());
    EXPECT_TRUE(memo(*v.w)->toPlainText().isEmpty());
}

TEST_F(Trash, WhereNoTrashCanTakeTheLogItIsDeleted) {
    Viewer v(Logs{{"a.log", "een"}, {"b.log", "twee"}});
    // A plain file where the home trash would be: none can be made there; the log folder is on
    // the home's file system, so no other trash may take it either.
    QFile plain(homeTrash());
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    v.open(0);
    deleteShownLog(v);

    EXPECT_FALSE(QFile::exists(v.wd.file("Logboek/a.log")));
    EXPECT_EQ(v.listed(), QStringList{"b.log"});
    // Nothing filed beside the log or the working directory instead.
    EXPECT_EQ(entries(v.wd.file("Logboek")), QStringList{"b.log"});
    EXPECT_EQ(entries(v.wd.path()), QStringList{"Logboek"});
}

// A stick, or a games partition apart from /home, whose top the user may not write: no trash
// of its own by the freedesktop rules. The user's, not root's, deletion, since root could
// make one there.
TEST_F(Trash, ALogOnAFileSystemWithoutATrashIsCopiedIntoTheHomeTrash) {
    SKIP_UNLESS_ROOT("mount a file system and delete as another user");
    ViewerOnDisk v;
    if (!v.mountDisk(Mount::tmpfs))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // Bytes that no text conversion would keep, and a name that the info file must encode.
    const std::string bytes("een\r\ntwee\xe9\r\n\r\n", 14);
    v.show(Logs{{"week 3.log", bytes}, {"b.log", "drie"}});
    lendHome(kPupil, v.wd);
    const QByteArray logFolder = QFile::encodeName(v.disk() + "/Logboek");
    ASSERT_EQ(::chown(logFolder.constData(), kPupil, 0), 0);
    ASSERT_EQ(::chown(QFile::encodeName(v.log("week 3.log")).constData(), kPupil, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(v.log("week 3.log")).constData(), 0640), 0);

    ltkw::test::clickRow(*fileList(*v.w), 1);
    ASSERT_EQ(memo(*v.w)->toPlainText().left(3), QStringLiteral("een"));
    DialogAnswers answers;
    asUser(kPupil, [&] { answerYesAndDelete(*ltkw::test::button(*v.w, "verwijderen"), answers); });
    EXPECT_TRUE(answers.errorTexts().isEmpty()) << answers.errorTexts().join('\n').toStdString();

    EXPECT_FALSE(QFile::exists(v.log("week 3.log")));
    EXPECT_EQ(readAll(homeTrash() + "/files/week 3.log"), bytes);
    struct stat copied {};
    ASSERT_EQ(::stat(QFile::encodeName(homeTrash() + "/files/week 3.log").constData(), &copied), 0);
    EXPECT_EQ(copied.st_mode & 07777, 0640u);
    const QString info =
        QString::fromStdString(readAll(homeTrash() + "/info/week 3.log.trashinfo"));
    const QString path = QString::fromUtf8(logFolder) + "/week%203.log";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[Trash Info\\]\nPath=") +
                                   QRegularExpression::escape(path) +
                                   "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n$")
                    .match(info)
                    .hasMatch())
        << info.toStdString();
    EXPECT_EQ(entries(homeTrash() + "/files"), QStringList{"week 3.log"});
    // Nothing made on the stick.
    EXPECT_EQ(entries(v.disk()), QStringList{"Logboek"});
    EXPECT_EQ(entries(v.disk() + "/Logboek"), QStringList{"b.log"});
    EXPECT_EQ(listedNames(*fileList(*v.w)), QStringList{"b.log"});
}

// A file system where the user may make a trash at its top keeps its deleted logs there.
TEST_F(Trash, ALogOnAFileSystemWithATrashGoesIntoThatTrash) {
    SKIP_UNLESS_ROOT("mount a file system");
    ViewerOnDisk v;
    if (!v.mountDisk(
            [&](const QString &disk) { return Mount::ext4(disk, v.wd.file("schijf.img")); }))
        GTEST_SKIP() << "cannot make and mount an ext4 image through a loop device here";
    v.show(Logs{{"a.log", "een\r\n"}});
    ltkw::test::clickRow(*fileList(*v.w), 0);
    DialogAnswers answers;
    answerYesAndDelete(*ltkw::test::button(*v.w, "verwijderen"), answers);
    EXPECT_TRUE(answers.errorTexts().isEmpty()) << answers.errorTexts().join('\n').toStdString();

    EXPECT_FALSE(QFile::exists(v.log("a.log")));
    const QString own = v.disk() + "/.Trash-0";
    EXPECT_EQ(readAll(own + "/files/a.log"), "een\r\n");
    // The path there may be relative to the file system's top, or absolute.
    const std::string info = readAll(own + "/info/a.log.trashinfo");
    EXPECT_TRUE(info.find("\nPath=Logboek/a.log\n") != std::string::npos ||
                info.find("\nPath=" + v.log("a.log").toStdString() + "\n") != std::string::npos)
        << info;
    EXPECT_FALSE(QFile::exists(homeTrash() + "/files/a.log"));
}

// A teacher's log in the pupils' shared, sticky folder: only its owner may delete it, and the
// report says so in the system's words. The pupil has a trash; nothing goes into it.
TEST_F(Trash, ADeletionThatTheFolderRefusesSaysWhy) {
    SKIP_UNLESS_ROOT("give the log to another user and delete as a third");
    Viewer v(Logs{{"a.log", "van de juf"}});
    lendHome(kPupil, v.wd);
    const QByteArray logFolder = QFile::encodeName(v.wd.file("Logboek"));
    ASSERT_EQ(::chmod(logFolder.constData(), 01777), 0);
    const QString log = v.wd.file("Logboek/a.log");
    ASSERT_EQ(::chown(QFile::encodeName(log).constData(), kTeacher, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0644), 0);
    v.open(0);

    DialogAnswers answers;
    asUser(kPupil, [&] { answerYesAndDelete(*ltkw::test::button(*v.w, "verwijderen"), answers); });
    EXPECT_EQ(answers.errorTexts(),
              QStringList{"Cannot delete file " + log + " (Operation not permitted)"});
    EXPECT_EQ(readAll(log), "van de juf");
    EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("van de juf"));
    EXPECT_EQ(entries(homeTrash() + "/files"), QStringList{});
    EXPECT_EQ(entries(homeTrash() + "/info"), QStringList{});
}

// A log that its folder lets go but that cannot be removed itself (marked immutable), on a file
// system without a trash: the copy in the home trash is made, and removed again when the
// original cannot be.
TEST_F(Trash, ACopyWhoseOriginalCannotBeRemovedIsRemovedAgain) {
    SKIP_UNLESS_ROOT("mount a file system and mark a file immutable");
    ViewerOnDisk v;
    if (!v.mountDisk(Mount::tmpfs))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    v.show(Logs{{"a.log", "een\r\n"}});
    const QString log = v.log("a.log");
    const int fd = ::open(QFile::encodeName(log).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int flags = 0;
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                           (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    const int error = errno;
    if (!immutable) {
        ::close(fd);
        GTEST_SKIP() << "this kernel's tmpfs cannot mark a file immutable: "
                     << std::strerror(error);
    }
    ltkw::test::clickRow(*fileList(*v.w), 0);
    DialogAnswers answers;
    answerYesAndDelete(*ltkw::test::button(*v.w, "verwijderen"), answers);
    flags &= ~FS_IMMUTABLE_FL;
    EXPECT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
    ::close(fd);

    EXPECT_EQ(answers.errorTexts(),
              QStringList{"Cannot delete file " + log + " (Operation not permitted)"});
    EXPECT_EQ(readAll(log), "een\r\n");
    EXPECT_EQ(entries(homeTrash() + "/files"), QStringList{});
    EXPECT_EQ(entries(homeTrash() + "/info"), QStringList{});
}

} // namespace
