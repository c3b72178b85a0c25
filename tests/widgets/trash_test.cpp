#include "logbook/LTKW_Res.h"
#include "logbook/trash_job.h"
#include "platform/gio_calls.h"
#include "viewer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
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

// The entries of a trash (`trash`/files), each with the path its info file gives, decoded to
// the bytes of the name.
std::map<QByteArray, QByteArray> trashedPaths(const QString &trash) {
    std::map<QByteArray, QByteArray> paths;
    for (const QString &info : entries(trash + "/info")) {
        const QByteArray text = QByteArray::fromStdString(readAll(trash + "/info/" + info));
        const qsizetype at = text.indexOf("\nPath=");
        const qsizetype end = text.indexOf('\n', at + 1);
        const QByteArray entry = QFile::encodeName(info.chopped(int(sizeof(".trashinfo") - 1)));
        paths[entry] = at < 0 || end < 0
                           ? QByteArray("<no path>")
                           : QByteArray::fromPercentEncoding(text.mid(at + 6, end - at - 6));
    }
    return paths;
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
    // The deletion runs as a job of the window: until it ends, the window is busy.
    auto *window = qobject_cast<TLog1 *>(deleteButton.window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->busy(); }, 60000));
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
    // A tmpfs of `size` (as mount takes it: "1m").
    static bool tmpfsOf(const QString &folder, const char *size) {
        const std::string options = std::string("mode=0755,size=") + size;
        return ::mount("ltkw-test", QFile::encodeName(folder).constData(), "tmpfs", 0,
                       options.c_str()) == 0;
    }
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
    // An exFAT file system, as on a stick, in an image of 8 MiB: through FUSE, as a desktop
    // mounts one where its kernel has no driver for it.
    static bool exfat(const QString &folder, const QString &image) {
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(8 << 20))
            return false;
        file.close();
        QProcess loop;
        loop.start("losetup", {"-f", "--show", image});
        if (QProcess::execute("mkfs.exfat", {image}) != 0 || !loop.waitForFinished() ||
            loop.exitCode() != 0)
            return false;
        const QString device = QString::fromLocal8Bit(loop.readAllStandardOutput()).trimmed();
        const bool mounted = QProcess::execute("mount.exfat-fuse", {device, folder}) == 0;
        QProcess::execute("losetup", {"-d", device}); // a busy device goes once it is unmounted
        return mounted;
    }
    // The same, mounted read-only after `prepare` has written on it.
    static bool readOnlyExt4(const QString &folder, const QString &image,
                             const std::function<void()> &prepare) {
        if (!ext4(folder, image))
            return false;
        prepare();
        return QProcess::execute("mount", {"-o", "remount,ro", folder}) == 0;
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

TEST_F(Trash, WhereNoTrashCanTakeTheLogItIsDeletedAfterASecondYes) {
    Viewer v(Logs{{"a.log", "een"}, {"b.log", "twee"}});
    // A plain file where the home trash would be: none can be made there; the log folder is on
    // the home's file system, so no other trash may take it either.
    QFile plain(homeTrash());
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    v.open(0);
    DialogAnswers answers; // "Ja" to both questions
    answerYesAndDelete(*ltkw::test::button(*v.w, "verwijderen"), answers);
    EXPECT_TRUE(answers.errorTexts().isEmpty());
    // Asked again, told why, before it is deleted for good.
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[1].text.toStdString(),
              "Het logboek kan niet naar de prullenbak: de prullenbak kan niet worden gemaakt.\n"
              "Wilt u deze logboekgegevens voorgoed verwijderen?");

    EXPECT_FALSE(QFile::exists(v.wd.file("Logboek/a.log")));
    EXPECT_EQ(v.listed(), QStringList{"b.log"});
    // Nothing filed beside the log or the working directory instead.
    EXPECT_EQ(entries(v.wd.file("Logboek")), QStringList{"b.log"});
    EXPECT_EQ(entries(v.wd.path()), QStringList{"Logboek"});
}

// A user whose home folder is missing (an account made without one, a home on a network that
// is not mounted): GIO finds no trash at all and reports the log itself as not found. The trash
// of the data folder, which still exists, takes the log.
TEST_F(Trash, WhereTheHomeFolderIsMissingTheLogGoesIntoTheDataFoldersTrash) {
    Viewer v(Logs{{"a.log", "een"}, {"b.log", "twee"}});
    // Put back however the test ends: the tests after it use the same home.
    struct HomeAway {
        QString home = QFile::decodeName(qgetenv("HOME"));
        bool away = QDir().rename(home, home + ".weg");
        ~HomeAway() {
            if (away)
                QDir().rename(home + ".weg", home);
        }
    };
    {
        const HomeAway gone;
        ASSERT_TRUE(gone.away);
        v.open(0);
        DialogAnswers answers;
        answerYesAndDelete(*ltkw::test::button(*v.w, "verwijderen"), answers);
        EXPECT_EQ(answers.errorTexts(), QStringList{});
        EXPECT_EQ(answers.boxes.size(), 1u); // the one question
    }
    EXPECT_EQ(readAll(homeTrash() + "/files/a.log"), "een");
    EXPECT_EQ(v.listed(), QStringList{"b.log"});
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

// A log that is a link goes into the trash as the link, as a file manager files it, and what it
// points at stays: on the home's disk, where GIO moves it, and from another disk, where the
// viewer files it into the home trash itself.
TEST_F(Trash, ALogThatIsALinkGoesIntoTheTrashAsTheLink) {
    for (const bool otherDisk : {false, true}) {
        SCOPED_TRACE(otherDisk ? "another disk" : "the home's disk");
        reset();
        ViewerOnDisk v;
        if (otherDisk) {
            if (::geteuid() != 0 || !v.mountDisk(Mount::tmpfs)) {
                std::printf("the link on another disk is not tried: needs root and a tmpfs\n");
                continue;
            }
        } else {
            ASSERT_TRUE(QDir().mkpath(v.disk()));
        }
        ASSERT_TRUE(QDir().mkpath(v.disk() + "/Logboek"));
        v.wd.write("schijf/week 3.txt", "een\r\n");
        const QByteArray link = QFile::encodeName(v.log("week 3.log"));
        ASSERT_EQ(::symlink("../week 3.txt", link.constData()), 0);
        v.show(Logs{{"b.log", "drie"}});
        if (otherDisk) {
            // A pupil, who may make no trash at the disk's top: the home trash takes it.
            lendHome(kPupil, v.wd);
            const QByteArray logFolder = QFile::encodeName(v.disk() + "/Logboek");
            ASSERT_EQ(::chown(logFolder.constData(), kPupil, 0), 0);
            ASSERT_EQ(::lchown(link.constData(), kPupil, 0), 0);
        }
        ASSERT_EQ(listedNames(*fileList(*v.w)), (QStringList{"b.log", "week 3.log"}));
        ltkw::test::clickRow(*fileList(*v.w), 1);
        ASSERT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("een\n"));

        DialogAnswers answers;
        const auto deleteIt = [&] {
            answerYesAndDelete(*ltkw::test::button(*v.w, "verwijderen"), answers);
        };
        if (otherDisk)
            asUser(kPupil, deleteIt);
        else
            deleteIt();
        EXPECT_TRUE(answers.errorTexts().isEmpty())
            << answers.errorTexts().join('\n').toStdString();

        struct stat st {};
        EXPECT_NE(::lstat(link.constData(), &st), 0);
        const QByteArray trashed = QFile::encodeName(homeTrash() + "/files/week 3.log");
        ASSERT_EQ(::lstat(trashed.constData(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        // The link as it was: a restore puts it back where it points at the text again.
        std::array<char, 64> target{};
        const ssize_t length = ::readlink(trashed.constData(), target.data(), target.size());
        EXPECT_EQ(
            std::string(target.data(), static_cast<std::size_t>(std::max<ssize_t>(length, 0))),
            "../week 3.txt");
        EXPECT_EQ(readAll(v.disk() + "/week 3.txt"), "een\r\n");
        EXPECT_TRUE(QFile::exists(homeTrash() + "/info/week 3.log.trashinfo"));
        EXPECT_EQ(listedNames(*fileList(*v.w)), QStringList{"b.log"});
    }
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

// Checks that each log of `deleted` (its path and its bytes) lies in the trash at `trash` under
// an entry whose info file fits in a name and gives back the path byte for byte; a name of 245
// bytes or less keeps its own.
void expectTrashed(const QString &trash, const std::map<QByteArray, std::string> &deleted,
                   const QByteArray &pathBase = {}) {
    const std::map<QByteArray, QByteArray> trashed = trashedPaths(trash);
    EXPECT_EQ(trashed.size(), deleted.size());
    EXPECT_EQ(entries(trash + "/files").size(), qsizetype(deleted.size()));
    std::map<QByteArray, QByteArray> entryOf; // path -> entry
    std::string listing;
    for (const auto &[entry, path] : trashed) {
        entryOf[path.startsWith('/') ? path : pathBase + path] = entry;
        listing += entry.toStdString() + " <- " + path.toStdString() + "\n";
    }
    for (const auto &[path, bytes] : deleted) {
        const auto found = entryOf.find(path);
        ASSERT_NE(found, entryOf.end())
            << "not in the trash, or without its path: " << path.toStdString()
            << "\nthe trash: " << listing;
        const QByteArray &entry = found->second;
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        EXPECT_LE(entry.size() + qsizetype(sizeof(".trashinfo") - 1), 255) << entry.toStdString();
        if (name.size() <= 245) {
            EXPECT_EQ(entry, name);
        }
        EXPECT_TRUE(entry.endsWith(".log")) << entry.toStdString();
        // A name in UTF-8 is cut between characters.
        EXPECT_EQ(QString::fromUtf8(entry).toUtf8(), entry) << entry.toStdString();
        EXPECT_EQ(readAll(trash + "/files/" + QFile::decodeName(entry)), bytes)
            << entry.toStdString();
    }
}

// Regression: a name of 246 to 255 bytes left no room for the name of its info file, and after
// "Ja" the log was gone, in no trash and without a word; one of 239 to 245 bytes went in with an
// empty info file (GIO's temporary file for it has a longer name still), so nothing restored it.
TEST_F(Trash, ALogWhoseNameIsTooLongForItsInfoFileGoesInUnderAShorterName) {
    Logs logs;
    for (int length = 240; length <= 255; ++length)
        logs.emplace_back(QString(length - 4, u'x') + ".log",
                          "log van " + std::to_string(length) + " bytes\r\n");
    // A character of two bytes across the cut, at either side of it (255 and 251 bytes).
    logs.emplace_back(QString(125, QChar(0xE9)) + "a.log", "caf\xc3\xa9\r\n");
    logs.emplace_back("a" + QString(123, QChar(0xE9)) + ".log", "\xc3\xa9\xc3\xa9n\r\n");
    Viewer v(logs);
    std::map<QByteArray, std::string> deleted;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        v.open(0);
        const QByteArray path = v.w->currentLogPath();
        deleted[path] = readAll(QFile::decodeName(path));
        deleteShownLog(v);
        ASSERT_FALSE(QFile::exists(QFile::decodeName(path))) << path.toStdString();
    }
    EXPECT_TRUE(v.listed().isEmpty());
    expectTrashed(homeTrash(), deleted);
}

// The same on a stick's own trash (moved there) and on a file system without one (copied into
// the home trash).
TEST_F(Trash, ALongNameOnAnotherFileSystemGoesIntoItsTrashUnderAShorterName) {
    SKIP_UNLESS_ROOT("mount file systems");
    const QString name = QString(251, u'y') + ".log";
    for (const bool ownTrash : {true, false}) {
        SCOPED_TRACE(ownTrash ? "ext4, a trash of its own" : "tmpfs, no trash");
        reset();
        ViewerOnDisk v;
        const bool mounted = ownTrash ? v.mountDisk([&](const QString &disk) {
            return Mount::ext4(disk, v.wd.file("schijf.img"));
        })
                                      : v.mountDisk(Mount::tmpfs);
        if (!mounted)
            GTEST_SKIP() << "cannot mount a file system here";
        v.show(Logs{{name, "een\r\n"}, {"b.log", "twee\r\n"}});
        ltkw::test::clickRow(*fileList(*v.w), 1);
        ASSERT_EQ(v.w->currentLogPath(), QFile::encodeName(v.log(name)));
        DialogAnswers answers;
        answerYesAndDelete(*ltkw::test::button(*v.w, "verwijderen"), answers);
        EXPECT_EQ(answers.boxes.size(), 1u);
        EXPECT_FALSE(QFile::exists(v.log(name)));
        const QString trash = ownTrash ? v.disk() + "/.Trash-0" : homeTrash();
        expectTrashed(trash, {{QFile::encodeName(v.log(name)), "een\r\n"}},
                      QFile::encodeName(v.disk()) + "/");
        if (ownTrash) {
            EXPECT_FALSE(QFile::exists(homeTrash() + "/files"));
        }
    }
}

// A home on a 1 MB tmpfs, whose trash has almost no room, and a viewer on a tmpfs of its own.
struct ViewerWithSmallHome {
    std::unique_ptr<Mount> home;
    ViewerOnDisk v; // unmounted before the home

    // Mounts both; empty where that can be done here, else why not (for GTEST_SKIP, which only
    // a test body may call).
    [[nodiscard]] std::string mount() {
        if (!Mount::tmpfsOf(dataHome(), "1m"))
            return std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
        home = std::make_unique<Mount>(dataHome());
        if (!v.mountDisk(Mount::tmpfs))
            return std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
        return {};
    }
};

// A home on a full disk: no trash can take the log. It is deleted for good only when the user,
// told so, answers "Ja" again; "Nee" leaves it as it was, and nothing partial in the trash.
TEST_F(Trash, WhereTheHomeTrashHasNoRoomItAsksAgainBeforeDeletingForGood) {
    SKIP_UNLESS_ROOT("mount file systems");
    ViewerWithSmallHome small;
    if (const std::string why = small.mount(); !why.empty())
        GTEST_SKIP() << why;
    ViewerOnDisk &v = small.v;
    std::string bytes;
    for (int i = 0; bytes.size() < (3u << 20); ++i)
        bytes += "regel " + std::to_string(i) + " van een lange les\r\n";
    v.show(Logs{{"groot.log", bytes}, {"b.log", "twee\r\n"}});
    ltkw::test::clickRow(*fileList(*v.w), 1);
    ASSERT_EQ(v.w->currentLogPath(), QFile::encodeName(v.log("groot.log")));

    DialogAnswers answers;
    answers.onDialog = [&](QDialog &) { // "Ja" to the first question, "Nee" to the second
        answers.boxAnswer = answers.boxes.empty() ? QMessageBox::Yes : QMessageBox::No;
    };
    QTest::mouseClick(ltkw::test::button(*v.w, "verwijderen"), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.w->busy(); }, 60000)); // the deletion's job
    ASSERT_EQ(answers.boxes.size(), 2u);
    const auto &again = answers.boxes[1];
    EXPECT_EQ(again.title, QStringLiteral("Verwijderen van gegevens"));
    EXPECT_TRUE(again.text.contains(
        QStringLiteral("kan niet naar de prullenbak: geen ruimte op de schijf")))
        << again.text.toStdString();
    EXPECT_EQ(again.icon, QMessageBox::Warning);
    EXPECT_EQ(again.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(again.defaultButton, QMessageBox::No);
    EXPECT_EQ(again.modality, Qt::ApplicationModal);
    EXPECT_TRUE(answers.errorTexts().isEmpty());
    EXPECT_EQ(readAll(v.log("groot.log")), bytes);
    EXPECT_EQ(listedNames(*fileList(*v.w)), (QStringList{"b.log", "groot.log"}));
    EXPECT_FALSE(memo(*v.w)->toPlainText().isEmpty());
    EXPECT_EQ(entries(homeTrash() + "/files"), QStringList{});
    EXPECT_EQ(entries(homeTrash() + "/info"), QStringList{});

    answers.boxes.clear();
    answers.onDialog = {};
    answers.boxAnswer = QMessageBox::Yes;
    QTest::mouseClick(ltkw::test::button(*v.w, "verwijderen"), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.w->busy(); }, 60000)); // the deletion's job
    EXPECT_EQ(answers.boxes.size(), 2u);
    EXPECT_TRUE(answers.errorTexts().isEmpty());
    EXPECT_FALSE(QFile::exists(v.log("groot.log")));
    EXPECT_EQ(listedNames(*fileList(*v.w)), QStringList{"b.log"});
    EXPECT_EQ(entries(homeTrash() + "/files"), QStringList{});
    EXPECT_EQ(entries(homeTrash() + "/info"), QStringList{});
}

// A log that a crashed game left mostly a hole: copied with its hole, it fits in a home trash
// far smaller than its size, and takes there what it took on its own disk.
TEST_F(Trash, ASparseLogKeepsItsHolesInTheHomeTrash) {
    SKIP_UNLESS_ROOT("mount file systems");
    ViewerWithSmallHome small;
    if (const std::string why = small.mount(); !why.empty())
        GTEST_SKIP() << why;
    ViewerOnDisk &v = small.v;
    ASSERT_TRUE(QDir().mkpath(v.disk() + "/Logboek"));
    const QByteArray log = QFile::encodeName(v.log("vastgelopen.log"));
    {
        const int fd = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string start = "Speler: Noor\r\n";
        const std::string end = "einde\r\n";
        EXPECT_EQ(::pwrite(fd, start.data(), start.size(), 0), ssize_t(start.size()));
        EXPECT_EQ(::pwrite(fd, end.data(), end.size(), 2 << 20), ssize_t(end.size()));
        EXPECT_EQ(::ftruncate(fd, 3 << 20), 0); // and a hole at the end
        ::close(fd);
    }
    const std::string bytes = readAll(v.log("vastgelopen.log"));
    struct stat before {};
    ASSERT_EQ(::stat(log.constData(), &before), 0);
    ASSERT_LT(before.st_blocks * 512, 64 << 10) << "this tmpfs keeps no holes";
    v.show(Logs{{"b.log", "twee\r\n"}});
    ltkw::test::clickRow(*fileList(*v.w), 1);
    ASSERT_EQ(v.w->currentLogPath(), log);
    DialogAnswers answers;
    answerYesAndDelete(*ltkw::test::button(*v.w, "verwijderen"), answers);
    EXPECT_EQ(answers.boxes.size(), 1u);
    EXPECT_TRUE(answers.errorTexts().isEmpty()) << answers.errorTexts().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(v.log("vastgelopen.log")));
    const QString copy = homeTrash() + "/files/vastgelopen.log";
    EXPECT_TRUE(readAll(copy) == bytes) << "the copy differs"; // 3 MB: not printed
    struct stat copied {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &copied), 0);
    EXPECT_EQ(copied.st_size, 3 << 20);
    EXPECT_LE(copied.st_blocks, before.st_blocks);
}

// GIO's "no trash here" for a file system whose top the user may not write: a copy in the home
// trash, as for a tmpfs.
TEST_F(Trash, ALogOnADiskWhoseTopTheUserMayNotWriteIsCopiedIntoTheHomeTrash) {
    SKIP_UNLESS_ROOT("mount a file system and delete as another user");
    ViewerOnDisk v;
    if (!v.mountDisk(
            [&](const QString &disk) { return Mount::ext4(disk, v.wd.file("schijf.img")); }))
        GTEST_SKIP() << "cannot make and mount an ext4 image through a loop device here";
    v.show(Logs{{"a.log", "een\r\n"}});
    lendHome(kPupil, v.wd);
    ASSERT_EQ(::chown(QFile::encodeName(v.disk() + "/Logboek").constData(), kPupil, 0), 0);
    ltkw::test::clickRow(*fileList(*v.w), 0);
    DialogAnswers answers;
    asUser(kPupil, [&] { answerYesAndDelete(*ltkw::test::button(*v.w, "verwijderen"), answers); });
    EXPECT_EQ(answers.boxes.size(), 1u);
    EXPECT_TRUE(answers.errorTexts().isEmpty()) << answers.errorTexts().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(v.log("a.log")));
    expectTrashed(homeTrash(), {{QFile::encodeName(v.log("a.log")), "een\r\n"}});
    EXPECT_EQ(entries(v.disk()), (QStringList{"Logboek", "lost+found"}));
}

// A stick whose own trash refuses the log (its info folder is not the user's): GIO's reason is
// reported and the log stays; it is not copied elsewhere behind the user's back.
TEST_F(Trash, AnOwnTrashThatRefusesIsReportedWithGiosReason) {
    SKIP_UNLESS_ROOT("mount a file system and delete as another user");
    ViewerOnDisk v;
    if (!v.mountDisk(
            [&](const QString &disk) { return Mount::ext4(disk, v.wd.file("schijf.img")); }))
        GTEST_SKIP() << "cannot make and mount an ext4 image through a loop device here";
    v.show(Logs{{"a.log", "een\r\n"}});
    lendHome(kPupil, v.wd);
    const QString own = v.disk() + "/.Trash-" + QString::number(kPupil);
    ASSERT_TRUE(QDir().mkpath(own + "/files"));
    ASSERT_TRUE(QDir().mkpath(own + "/info")); // root's
    for (const QString &mine : {own, own + "/files", v.disk() + "/Logboek", v.log("a.log")})
        ASSERT_EQ(::chown(QFile::encodeName(mine).constData(), kPupil, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
    ltkw::test::clickRow(*fileList(*v.w), 0);
    DialogAnswers answers;
    asUser(kPupil, [&] { answerYesAndDelete(*ltkw::test::button(*v.w, "verwijderen"), answers); });
    EXPECT_EQ(answers.errorTexts().join('\n').toStdString(),
              ("Cannot delete file " + v.log("a.log") + " (Permission denied)").toStdString());
    EXPECT_EQ(readAll(v.log("a.log")), "een\r\n");
    EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("een\n"));
    EXPECT_EQ(entries(homeTrash() + "/files"), QStringList{});
    EXPECT_EQ(entries(own + "/info"), QStringList{});
}

// Saving where nothing can be written says why, in the system's words, after the text it had.
TEST_F(Trash, ASaveThatFailsNamesTheReason) {
    SKIP_UNLESS_ROOT("mount file systems and save as another user");
    ViewerOnDisk readOnly;
    if (!readOnly.mountDisk([&](const QString &disk) {
            return Mount::readOnlyExt4(disk, readOnly.wd.file("schijf.img"),
                                       [&] { readOnly.wd.write("schijf/oud.log", "oud\r\n"); });
        }))
        GTEST_SKIP() << "cannot mount an ext4 image read-only through a loop device here";
    const QString full = readOnly.wd.file("vol");
    ASSERT_TRUE(QDir().mkpath(full));
    if (!Mount::tmpfsOf(full, "64k"))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const Mount fullMount(full);
    Viewer v(Logs{{"a.log", std::string(200000, 'x')}});
    v.open(0);
    ASSERT_EQ(::chmod(QFile::encodeName(v.wd.path()).constData(), 0755), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(v.wd.file("fifo.log")).constData(), 0666), 0);
    // A shared log folder, as the package makes it: anyone may add, only owners may replace.
    const QString shared = v.wd.file("gedeeld");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    v.wd.write("gedeeld/oud.log", "oud\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(shared + "/oud.log").constData(), 0666), 0);
    const struct {
        QString path;
        uid_t user;
        QString error;
    } cases[] = {
        {readOnly.disk() + "/kopie.log", 0, "Cannot create file %1 (Read-only file system)"},
        {readOnly.disk() + "/oud.log", 0, "Cannot create file %1 (Read-only file system)"},
        {full + "/kopie.log", 0, "Stream write error (No space left on device)"},
        {v.wd.file(QString(256, u'z')), 0, "Cannot create file %1 (File name too long)"},
        {v.wd.file("kopie.log"), kPupil, "Cannot create file %1 (Permission denied)"},
        {v.wd.file("fifo.log"), 0, "Cannot create file %1 (Not a regular file)"},
        {shared + "/oud.log", kPupil,
         "Cannot create file %1 (another user's file or link has this name in a shared folder)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        DialogAnswers answers;
        answers.saveAs = c.path;
        asUser(c.user, [&] { v.click("opnieuw_opslaan"); });
        EXPECT_EQ(answers.errorTexts().join('\n').toStdString(),
                  QString(c.error).replace(QStringLiteral("%1"), c.path).toStdString());
    }
    EXPECT_EQ(entries(readOnly.disk()), (QStringList{"lost+found", "oud.log"}));
    EXPECT_EQ(readAll(readOnly.disk() + "/oud.log"), "oud\r\n");
    EXPECT_EQ(entries(full), QStringList{});
    EXPECT_EQ(entries(v.wd.path()), (QStringList{"Logboek", "gedeeld"}));
    struct stat fifo {};
    EXPECT_TRUE(::lstat(QFile::encodeName(v.wd.file("fifo.log")).constData(), &fifo) == 0 &&
                S_ISFIFO(fifo.st_mode));
    EXPECT_EQ(entries(shared), QStringList{"oud.log"});
    EXPECT_EQ(readAll(shared + "/oud.log"), "oud\r\n");
}

// A name that a stick refuses says which of its characters the stick does not allow, and
// writes nothing there.
TEST_F(Trash, ANameAStickRefusesNamesItsCharacters) {
    SKIP_UNLESS_ROOT("mount a file system");
    ViewerOnDisk stick;
    if (!stick.mountDisk(
            [&](const QString &disk) { return Mount::exfat(disk, stick.wd.file("stick.img")); }))
        GTEST_SKIP() << "cannot mount an exFAT image through a loop device and FUSE here";
    Viewer v(Logs{{"a.log", "een\r\n"}});
    v.open(0);
    const QString all = QStringLiteral("\" * : < > ? \\ |");
    const struct {
        QString name;
        QString held;
    } cases[] = {{"a:b.log", ":"}, {"vraag?.log", "?"}, {"x<y>|z.log", "< > |"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        DialogAnswers answers;
        answers.saveAs = stick.disk() + "/" + c.name;
        v.click("opnieuw_opslaan");
        EXPECT_EQ(answers.errorTexts().join('|').toStdString(),
                  QStringLiteral("Cannot create file %1 (the name holds %2, which this disk does "
                                 "not allow in a name (none of %3))")
                      .arg(answers.saveAs, c.held, all)
                      .toStdString());
    }
    EXPECT_EQ(entries(stick.disk()), QStringList{});
    DialogAnswers answers;
    answers.saveAs = stick.disk() + "/goed.log";
    v.click("opnieuw_opslaan");
    EXPECT_EQ(answers.errorTexts(), QStringList{});
    EXPECT_EQ(readAll(answers.saveAs), "een\r\n");
    // A pupil saves on the stick whose every file its mounter owns: her new file's permissions
    // cannot be set, and it is saved all the same, new or over another.
    ASSERT_EQ(::chmod(QFile::encodeName(stick.wd.path()).constData(), 0755), 0);
    for (const char *name : {"van-de-leerling.log", "goed.log"}) {
        SCOPED_TRACE(name);
        answers.boxes.clear();
        answers.saveAs = stick.disk() + "/" + name;
        asUser(kPupil, [&] { v.click("opnieuw_opslaan"); });
        EXPECT_EQ(answers.errorTexts().join('|').toStdString(), "");
        EXPECT_EQ(readAll(answers.saveAs), "een\r\n");
    }
}

std::string repeated(const std::string &piece, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += piece;
    return all;
}

// An entry's name: a name that fits is kept; a longer one is cut before its extension, between
// two characters where it is UTF-8, so that its info file's name fits in 255 bytes.
TEST(TrashEntryName, CutsALongNameBeforeItsExtensionOnACharacterBoundary) {
    for (std::size_t length = 240; length <= 255; ++length) {
        const std::string name = std::string(length - 4, 'x') + ".log";
        for (const int n : {1, 2, 10}) {
            const std::string number = n == 1 ? std::string() : "." + std::to_string(n);
            const std::size_t stem = std::min(length - 4, 245 - 4 - number.size());
            EXPECT_EQ(ltkw::trash::entryName(name, n), std::string(stem, 'x') + number + ".log")
                << length << " bytes, try " << n;
        }
    }
    const std::string e = "\xc3\xa9";        // é, two bytes
    const std::string euro = "\xe2\x82\xac"; // €, three
    const struct {
        std::string name;
        int n;
        std::string entry;
    } cases[] = {
        {repeated(e, 125) + "a.log", 1, repeated(e, 120) + ".log"}, // 241 would split an é
        {"a" + repeated(e, 123) + ".log", 1, "a" + repeated(e, 120) + ".log"}, // 241 does not
        {repeated(euro, 83) + ".log", 1, repeated(euro, 80) + ".log"},
        {repeated(e, 125) + "a.log", 2, repeated(e, 119) + ".2.log"},
        {std::string(250, '\xe9') + ".log", 1, std::string(241, '\xe9') + ".log"}, // not UTF-8
        {std::string(250, 'x'), 1, std::string(245, 'x')},                         // no extension
        {std::string(250, 'x'), 3, std::string(243, 'x') + ".3"},
        {"a." + std::string(250, 'x'), 1, ("a." + std::string(250, 'x')).substr(0, 245)},
        {"a.log", 1, "a.log"},
        {"a.log", 2, "a.2.log"},
        {".log", 2, ".log.2"},
        {"a", 2, "a.2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ltkw::trash::entryName(c.name, c.n), c.entry) << c.name << ", try " << c.n;
}

// GIO's answer is read by its code, which its translated words are not: the errno each code
// stands for, so that the user reads the system's reason; none for a code that no errno fits.
TEST(GioErrorReason, IsTheErrnoOfTheCode) {
    const struct {
        int code;
        int error;
    } cases[] = {
        {G_IO_ERROR_PERMISSION_DENIED, EACCES},
        {G_IO_ERROR_READ_ONLY, EROFS},
        {G_IO_ERROR_NO_SPACE, ENOSPC},
        {G_IO_ERROR_NOT_DIRECTORY, ENOTDIR},
        {G_IO_ERROR_NOT_FOUND, ENOENT},
        {G_IO_ERROR_BUSY, EBUSY},
        {G_IO_ERROR_FAILED, 0},
        {G_IO_ERROR_CANCELLED, 0},
    };
    // GIO's own mapping the other way, from the library the viewer loads.
    void *gio = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_NE(gio, nullptr);
    const auto fromErrno =
        reinterpret_cast<decltype(&g_io_error_from_errno)>(::dlsym(gio, "g_io_error_from_errno"));
    ASSERT_NE(fromErrno, nullptr);
    for (const auto &c : cases) {
        EXPECT_EQ(ltkw::trash::errnoOfGioCode(c.code), c.error) << c.code;
        // Each errno read from a code is one that GIO turns into that code.
        if (c.error != 0) {
            EXPECT_EQ(fromErrno(c.error), c.code) << c.error;
        }
    }
}

// Why no trash takes a log, in the words of the question: the common reasons in Dutch, any other
// in the system's words.
TEST(NoTrashReason, NamesTheReasonInTheQuestion) {
    const struct {
        int error;
        QString reason;
    } cases[] = {
        {ENOSPC, "geen ruimte op de schijf"},
        {EDQUOT, "geen ruimte op de schijf"},
        {EROFS, "de schijf is alleen-lezen"},
        {EACCES, "geen toestemming om in de prullenbak te schrijven"},
        {ENOTDIR, "de prullenbak kan niet worden gemaakt"},
        {EIO, QString::fromLocal8Bit(std::strerror(EIO))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ltkw::noTrashReason(c.error).toStdString(), c.reason.toStdString()) << c.error;
    EXPECT_EQ(ltkw::deleteForGoodQuestion(QStringLiteral("geen ruimte op de schijf")).toStdString(),
              "Het logboek kan niet naar de prullenbak: geen ruimte op de schijf.\n"
              "Wilt u deze logboekgegevens voorgoed verwijderen?");
}

// A copy stopped by its progress leaves the log as it was and nothing in the trash.
TEST_F(Trash, ACopyThatIsCancelledLeavesTheLogAndNothingInTheTrash) {
    SKIP_UNLESS_ROOT("mount a file system");
    ViewerOnDisk v;
    if (!v.mountDisk(Mount::tmpfs))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    v.show(Logs{{"a.log", std::string(3 << 20, 'x')}});
    int asked = 0;
    const ltkw::TrashOutcome outcome =
        ltkw::trashLog(QFile::encodeName(v.log("a.log")), [&](std::uint64_t, std::uint64_t) {
            ++asked;
            return false;
        });
    EXPECT_EQ(outcome.kind, ltkw::TrashOutcome::Kind::Cancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(readAll(v.log("a.log")).size(), std::size_t{3} << 20);
    EXPECT_EQ(entries(homeTrash() + "/files"), QStringList{});
    EXPECT_EQ(entries(homeTrash() + "/info"), QStringList{});
}

// A copy into the home trash is made where no file manager looks, and comes into files/ only
// whole. What a deletion that was stopped (killed) left is cleared by the next one, and nothing
// else: not a deletion still at work, not another program's entries.
TEST_F(Trash, AStoppedCopyLeavesNothingThatLooksWholeAndIsClearedNextTime) {
    SKIP_UNLESS_ROOT("mount a file system");
    ViewerOnDisk v;
    if (!v.mountDisk(Mount::tmpfs))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const std::string log(3 << 20, 'x');
    v.show(Logs{{"a.log", log}});
    const QString trash = homeTrash();
    ASSERT_TRUE(QDir().mkpath(trash + "/files") && QDir().mkpath(trash + "/info"));
    const auto plant = [&](const QString &name, const std::string &text) {
        QFile f(trash + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    };
    // As a killed deletion leaves them: its job, its info file, its partial copy.
    plant(".ltkw-dood.job", "dood.log.trashinfo");
    plant("info/dood.log.trashinfo", "[Trash Info]\nPath=/x/dood.log\n");
    plant(".ltkw-dood.copy", std::string(1000, 'x'));
    // A deletion at work in another viewer: its job is locked.
    plant(".ltkw-bezig.job", "bezig.log.trashinfo");
    plant("info/bezig.log.trashinfo", "[Trash Info]\nPath=/x/bezig.log\n");
    const int busy = ::open(QFile::encodeName(trash + "/.ltkw-bezig.job").constData(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    // Other programs' entries, whole or not.
    plant("info/vreemd.log.trashinfo", "[Trash Info]\nPath=/x/vreemd.log\n");
    plant("info/heel.log.trashinfo", "[Trash Info]\nPath=/x/heel.log\n");
    plant("files/heel.log", "heel\n");

    QStringList copies; // in the trash's own folder while the copy is made
    QStringList filesWhileCopying;
    const ltkw::TrashOutcome outcome =
        ltkw::trashLog(QFile::encodeName(v.log("a.log")), [&](std::uint64_t, std::uint64_t) {
            if (filesWhileCopying.isEmpty()) {
                copies = entries(trash).filter(QRegularExpression(R"(^\.ltkw-.*\.copy$)"));
                filesWhileCopying = entries(trash + "/files");
            }
            return true;
        });
    ::close(busy);
    EXPECT_EQ(outcome.kind, ltkw::TrashOutcome::Kind::Trashed);
    EXPECT_EQ(copies.size(), 1) << copies.join(' ').toStdString(); // the dead one gone already
    EXPECT_EQ(filesWhileCopying, QStringList{"heel.log"});
    EXPECT_EQ(entries(trash), (QStringList{".ltkw-bezig.job", "files", "info"}));
    EXPECT_EQ(entries(trash + "/files"), (QStringList{"a.log", "heel.log"}));
    EXPECT_EQ(entries(trash + "/info"),
              (QStringList{"a.log.trashinfo", "bezig.log.trashinfo", "heel.log.trashinfo",
                           "vreemd.log.trashinfo"}));
    EXPECT_EQ(readAll(trash + "/files/a.log"), log);
    EXPECT_FALSE(QFile::exists(v.log("a.log")));
}

// A log the game writes to while it is copied is kept, and the message says so.
TEST_F(Trash, ALogWrittenWhileItIsCopiedIsKeptAndTheGameIsNamed) {
    SKIP_UNLESS_ROOT("mount a file system");
    ViewerOnDisk v;
    if (!v.mountDisk(Mount::tmpfs))
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    v.show(Logs{{"a.log", std::string(3 << 20, 'x')}});
    bool appended = false;
    try {
        (void)ltkw::trashLog(QFile::encodeName(v.log("a.log")), [&](std::uint64_t, std::uint64_t) {
            if (!appended) { // as the game adds a line
                QFile game(v.log("a.log"));
                EXPECT_TRUE(game.open(QIODevice::Append));
                game.write("nog een regel\r\n");
            }
            appended = true;
            return true;
        });
        ADD_FAILURE() << "no error";
    } catch (const ltkw::LtkwError &e) {
        EXPECT_EQ(e.message().toStdString(),
                  ("Cannot delete file " + v.log("a.log") +
                   " (the game is still writing it: try again when the game is closed)")
                      .toStdString());
    }
    EXPECT_EQ(readAll(v.log("a.log")).size(), (std::size_t{3} << 20) + 15);
    EXPECT_EQ(entries(homeTrash() + "/files"), QStringList{});
    EXPECT_EQ(entries(homeTrash() + "/info"), QStringList{});

    // The game puts a new log in its place once the copy is whole, before the old one goes
    // (as it saves: a new file renamed over the old): the new one is kept, and the trash holds
    // nothing of either.
    bool replaced = false;
    try {
        (void)ltkw::trashLog(QFile::encodeName(v.log("a.log")),
                             [&](std::uint64_t copied, std::uint64_t total) {
                                 if (copied == total && !replaced) {
                                     replaced = true;
                                     QFile game(v.log("nieuw.tmp"));
                                     EXPECT_TRUE(game.open(QIODevice::WriteOnly));
                                     game.write("nieuw\r\n");
                                     game.close();
                                     EXPECT_EQ(::rename(QFile::encodeName(v.log("nieuw.tmp")),
                                                        QFile::encodeName(v.log("a.log"))),
                                               0);
                                 }
                                 return true;
                             });
        ADD_FAILURE() << "no error";
    } catch (const ltkw::LtkwError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("the game is still writing it")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(replaced);
    EXPECT_EQ(readAll(v.log("a.log")), "nieuw\r\n");
    EXPECT_EQ(entries(homeTrash() + "/files"), QStringList{});
    EXPECT_EQ(entries(homeTrash() + "/info"), QStringList{});
}

// Runs `job` until it ends, the event loop turning meanwhile (a minute at most).
bool runToEnd(ltkw::TrashJob &job) {
    job.start();
    return QTest::qWaitFor([&] { return job.hasEnded(); }, 60000);
}

// While the work runs on its own thread the window answers; past half a second a progress
// dialog shows how far the copy has come, and its Cancel reaches the work.
TEST(TrashJob, ShowsProgressAndItsCancelReachesTheWork) {
    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int ticks = 0; // the window's thread answering while the work runs
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] { ++ticks; });
    answering.start(10);
    int shownAt = -1;
    QTimer look; // presses Cancel once the dialog shows half the work done
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *progress = window.findChild<QProgressDialog *>(QStringLiteral("TrashProgress"));
        if (progress == nullptr || !progress->isVisible() || progress->value() < 500)
            return;
        shownAt = progress->value();
        EXPECT_EQ(progress->windowTitle(), QStringLiteral("Verwijderen van gegevens"));
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        look.stop();
    });
    look.start(20);
    std::atomic<bool> stopped = false;
    ltkw::TrashJob job(
        [&](const ltkw::trash::CopyProgress &progress) {
            // Half the copy done, then waiting for Cancel (for a minute at most).
            for (int i = 0; i < 6000; ++i) {
                if (!progress(50, 100)) {
                    stopped = true;
                    return ltkw::TrashOutcome{ltkw::TrashOutcome::Kind::Cancelled, {}};
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return ltkw::TrashOutcome{};
        },
        &window);
    ASSERT_TRUE(runToEnd(job));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(job.outcome().kind, ltkw::TrashOutcome::Kind::Cancelled);
    EXPECT_EQ(shownAt, 500);
    EXPECT_GT(ticks, 0);
}

// What the work throws comes back to the window's thread, to be reported there.
TEST(TrashJob, RethrowsWhatTheWorkThrew) {
    QWidget window;
    ltkw::TrashJob job(
        [](const ltkw::trash::CopyProgress &) -> ltkw::TrashOutcome {
            throw ltkw::LtkwError(QStringLiteral("Cannot delete file x (reason)"));
        },
        &window);
    ASSERT_TRUE(runToEnd(job));
    EXPECT_THROW((void)job.outcome(), ltkw::LtkwError);
}

// A deletion held half way, as a copy of a large log is: it runs until the test lets it end, or
// until it is told to stop.
struct HeldDeletion {
    std::atomic<bool> started = false;
    std::atomic<bool> release = false;
    std::atomic<bool> stopped = false;
    std::atomic<bool> returned = false;

    TLog1::TrashWork work() {
        return [this](const QByteArray &path, const ltkw::trash::CopyProgress &progress) {
            started = true;
            ltkw::TrashOutcome outcome{ltkw::TrashOutcome::Kind::Cancelled, {}};
            for (int i = 0; i < 60000 && !release && progress(1, 2); ++i) // a minute at most
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!progress(1, 2)) {
                stopped = true;
                returned = true;
                return outcome;
            }
            outcome = ltkw::trashLog(path, progress);
            returned = true;
            return outcome;
        };
    }
};

// While a deletion runs the window is busy: what the user does meanwhile does nothing to the log
// being deleted nor starts anything else; Stop and closing the window stop the deletion (the log
// stays) and then do what they do. Before, the deletion ran in a nested event loop behind an
// input filter on the whole application.
TEST(TrashJob, WhatTheUserDoesWhileADeletionRuns) {
    const struct {
        const char *what;
        std::function<void(const Viewer &)> act;
        bool deleted;   // the deletion ran to its end
        bool stillOpen; // the window is still there afterwards
    } cases[] = {
        {"clicks another log", [](const Viewer &v) { v.open(1); }, true, true},
        {"types in the memo", [](const Viewer &v) { QTest::keyClick(memo(*v.w), Qt::Key_X); }, true,
         true},
        {"presses Ctrl+P",
         [](const Viewer &v) { QTest::keyClick(memo(*v.w), Qt::Key_P, Qt::ControlModifier); }, true,
         true},
        {"presses Ctrl+S",
         [](const Viewer &v) { QTest::keyClick(memo(*v.w), Qt::Key_S, Qt::ControlModifier); }, true,
         true},
        {"clicks Terug",
         [](const Viewer &v) {
             QTest::mouseClick(ltkw::test::button(*v.w, "Terug"), Qt::LeftButton, {}, {5, 5});
         },
         true, true},
        {"presses Escape", [](const Viewer &v) { QTest::keyClick(memo(*v.w), Qt::Key_Escape); },
         true, true},
        {"closes the window", [](const Viewer &v) { v.w->close(); }, false, false},
        {"clicks Stop",
         [](const Viewer &v) {
             QTest::mouseClick(ltkw::test::button(*v.w, "Stop"), Qt::LeftButton, {}, {5, 5});
         },
         false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Viewer v(Logs{{"a.log", "een"}, {"b.log", "twee"}});
        DialogAnswers answers;
        answers.boxAnswer = QMessageBox::Yes;
        HeldDeletion held;
        v.w->setTrashWork(held.work());
        v.open(0);
        ASSERT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("een"));
        QTest::mouseClick(ltkw::test::button(*v.w, "verwijderen"), Qt::LeftButton, {}, {5, 5});
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.started.load(); }));
        ASSERT_TRUE(v.w->busy());
        c.act(v);
        EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("een")); // the log being deleted
        EXPECT_EQ(v.w->currentLogPath(), v.w->logFolder() + "/a.log");
        EXPECT_TRUE(v.w->busy());
        held.release = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !v.w->busy(); }, 60000));
        EXPECT_EQ(!QFile::exists(v.wd.file("Logboek/a.log")), c.deleted);
        EXPECT_EQ(held.stopped.load(), !c.deleted);
        EXPECT_EQ(v.w->isVisible(), c.stillOpen);
        EXPECT_TRUE(QFile::exists(v.wd.file("Logboek/b.log")));
        EXPECT_EQ(answers.errorTexts(), QStringList{});
        // One question, the deletion's own: nothing else was started meanwhile.
        EXPECT_EQ(answers.boxes.size(), std::size_t{1});
        if (c.deleted && c.stillOpen) {
            EXPECT_EQ(memo(*v.w)->toPlainText(), QString());
            // Afterwards it takes input again.
            v.open(0);
            EXPECT_EQ(memo(*v.w)->toPlainText(), QStringLiteral("twee"));
            EXPECT_FALSE(memo(*v.w)->isReadOnly());
        }
    }
}

// A window that goes while its deletion runs stops the work and waits for it: nothing of the job
// reaches the window afterwards (AddressSanitizer watches for that).
TEST(TrashJob, AJobWhoseWindowIsGoneTouchesNothing) {
    auto v = std::make_unique<Viewer>(Logs{{"a.log", "een"}});
    DialogAnswers answers;
    answers.boxAnswer = QMessageBox::Yes;
    HeldDeletion held;
    v->w->setTrashWork(held.work());
    v->open(0);
    QTest::mouseClick(ltkw::test::button(*v->w, "verwijderen"), Qt::LeftButton, {}, {5, 5});
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.started.load(); }));
    const QString log = v->wd.file("Logboek/a.log");
    const std::string before = readAll(log);
    v->w.reset(); // while the work runs
    EXPECT_TRUE(held.returned);
    EXPECT_TRUE(held.stopped);
    // What the work handed on before it stopped went with the job.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(readAll(log), before);
}

} // namespace
