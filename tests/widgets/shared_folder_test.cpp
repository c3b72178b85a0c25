// A shared log folder (root's, mode 1777, as the package makes it) where a pupil plants links:
// the teacher's viewer never shows what such a link points to and never writes through one.

#include "logbook/LTKW_Res.h"
#include "logbook/save_dialog.h"
#include "viewer.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using ltkw::test::DialogAnswers;
using ltkw::test::fileList;
using ltkw::test::Logs;
using ltkw::test::memo;
using ltkw::test::readAll;
using Viewer = ltkw::test::ShownViewer;

namespace {

constexpr uid_t kPupil = 65534;
constexpr uid_t kTeacher = 65533;

const QString kOthers =
    QStringLiteral("another user's file or link has this name in a shared folder");

class SharedLogFolder : public testing::Test {
  protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to act as a pupil and a teacher";
        v = std::make_unique<Viewer>(Logs{{"eigen.log", "van de juf\r\n"}});
        logs = v->wd.file("Logboek");
        home = v->wd.file("juf");
        ASSERT_EQ(::chmod(QFile::encodeName(v->wd.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(logs).constData(), 01777), 0);
        ASSERT_TRUE(QDir().mkpath(home));
        v->wd.write("juf/.bashrc", "# de juf\n");
        v->wd.write("juf/id_ed25519", "GEHEIM\n");
        for (const char *name : {"juf", "juf/.bashrc", "juf/id_ed25519", "Logboek/eigen.log"})
            ASSERT_EQ(::chown(QFile::encodeName(v->wd.file(name)).constData(), kTeacher, 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0700), 0);
        plant("rapport.log", home + "/.bashrc", kPupil);
        plant("nieuw.log", home + "/.bash_aliases", kPupil);
        plant("sleutel.log", home + "/id_ed25519", kPupil);
        plant("kopie.log", home + "/kopie.log", kTeacher); // the teacher's own link
        fileList(*v->w)->reread();
    }

    void plant(const QString &name, const QString &target, uid_t owner) const {
        const QByteArray link = QFile::encodeName(logs + "/" + name);
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), link.constData()), 0);
        ASSERT_EQ(::lchown(link.constData(), owner, 0), 0);
    }
    static void asTeacher(const std::function<void()> &act) {
        ASSERT_EQ(::seteuid(kTeacher), 0);
        act();
        ASSERT_EQ(::seteuid(0), 0);
    }
    // Saves the shown log as `path`, as the teacher; what the error report said.
    [[nodiscard]] QStringList saveAsTeacher(DialogAnswers &answers, const QString &path) const {
        answers.boxes.clear();
        answers.saveAs = path;
        asTeacher([&] { v->click("opnieuw_opslaan"); });
        return answers.errorTexts();
    }
    [[nodiscard]] int row(const QString &name) const {
        return static_cast<int>(ltkw::test::listedNames(*fileList(*v->w)).indexOf(name));
    }
    [[nodiscard]] bool isLink(const QString &name) const {
        struct stat st {};
        return ::lstat(QFile::encodeName(logs + "/" + name).constData(), &st) == 0 &&
               S_ISLNK(st.st_mode);
    }
    [[nodiscard]] QStringList homeAndLogs() const {
        const auto all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        return QDir(home).entryList(all, QDir::Name) + QDir(logs).entryList(all, QDir::Name);
    }

    std::unique_ptr<Viewer> v;
    QString logs;
    QString home;
};

// A pupil's link to the teacher's key is listed by its name, and opening it shows nothing of it.
TEST_F(SharedLogFolder, APupilsLinkIsListedButNeverShown) {
    ASSERT_GE(row("sleutel.log"), 0);
    ASSERT_GE(row("eigen.log"), 0);
    DialogAnswers answers;
    asTeacher([&] {
        v->open(row("eigen.log"));
        v->open(row("sleutel.log"));
    });
    EXPECT_EQ(answers.errorTexts(),
              QStringList{"Cannot open file " + logs +
                          "/sleutel.log (a link that another user made in a shared folder is "
                          "not followed)"});
    EXPECT_EQ(memo(*v->w)->toPlainText(), QStringLiteral("van de juf\n"));
    EXPECT_FALSE(memo(*v->w)->toPlainText().contains(QStringLiteral("GEHEIM")));
}

// Saving as the name of a pupil's link, to a file or to none yet, writes nowhere and says why;
// the teacher's own link still leads to where it points.
TEST_F(SharedLogFolder, ASaveNeverWritesThroughAPupilsLink) {
    DialogAnswers answers;
    asTeacher([&] { v->open(row("eigen.log")); });
    const QStringList before = homeAndLogs();
    for (const char *name : {"rapport.log", "nieuw.log"}) {
        SCOPED_TRACE(name);
        const QString path = logs + "/" + name;
        EXPECT_EQ(saveAsTeacher(answers, path),
                  QStringList{"Cannot create file " + path + " (" + kOthers + ")"});
        EXPECT_TRUE(isLink(name));
    }
    EXPECT_EQ(readAll(home + "/.bashrc"), "# de juf\n");
    EXPECT_EQ(homeAndLogs(), before); // no .bash_aliases, no temporary file left

    // One folder down, in a folder of the pupil's own that anyone may write, where the kernel's
    // rule would follow her link: the save replaces her link, never what it points to.
    const QString hers = logs + "/map";
    ASSERT_TRUE(QDir().mkpath(hers));
    ASSERT_EQ(::chown(QFile::encodeName(hers).constData(), kPupil, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(hers).constData(), 0777), 0);
    plant("map/x.log", home + "/.bashrc", kPupil);
    EXPECT_EQ(saveAsTeacher(answers, hers + "/x.log"), QStringList{});
    EXPECT_EQ(readAll(home + "/.bashrc"), "# de juf\n");
    EXPECT_FALSE(isLink("map/x.log"));
    EXPECT_EQ(readAll(hers + "/x.log"), "van de juf\r\n");

    EXPECT_EQ(saveAsTeacher(answers, logs + "/kopie.log"), QStringList{});
    EXPECT_EQ(readAll(home + "/kopie.log"), "van de juf\r\n");
    EXPECT_TRUE(isLink("kopie.log"));
}

// The dialog asks whether to replace what a save would really replace, and turns a name it may
// not write down at once, so that another can be chosen.
TEST_F(SharedLogFolder, TheDialogAsksAboutWhatASaveWouldReplace) {
    DialogAnswers answers;
    asTeacher([&] { v->open(row("eigen.log")); });
    const struct {
        QString name;
        bool exists; // the teacher's own link, once its file is there
        QString question;
        QString error;
        bool accepted;
    } cases[] = {
        {"nieuw.log", false, {}, "Cannot create file %1 (" + kOthers + ")", false},
        {"rapport.log", false, {}, "Cannot create file %1 (" + kOthers + ")", false},
        {"kopie.log", false, {}, {}, true},
        {"kopie.log", true, "kopie.log already exists.\nDo you want to replace it?", {}, false},
        {"eigen.log", true, "eigen.log already exists.\nDo you want to replace it?", {}, false},
        {"vers.log", false, {}, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        if (c.exists && c.name == "kopie.log") {
            v->wd.write("juf/kopie.log", "er al\n");
            ASSERT_EQ(::chown(QFile::encodeName(home + "/kopie.log").constData(), kTeacher, 0), 0);
        }
        answers.boxes.clear();
        answers.boxAnswer = QMessageBox::No;
        int result = -1;
        answers.onDialog = [&](QDialog &d) {
            auto *files = qobject_cast<ltkw::SaveDialog *>(&d);
            if (files == nullptr)
                return;
            files->selectFile(logs + "/" + c.name);
            files->setResult(QDialog::Rejected);
            files->accept(); // as Enter in the name box does
            result = files->result();
        };
        answers.saveAs = {}; // the click itself goes no further
        asTeacher([&] { v->click("opnieuw_opslaan"); });
        EXPECT_EQ(result == QDialog::Accepted, c.accepted);
        QStringList questions;
        for (const auto &box : answers.boxes)
            if (box.icon == QMessageBox::Warning)
                questions.append(box.text);
        EXPECT_EQ(questions.join('|').toStdString(), c.question.toStdString());
        EXPECT_EQ(answers.errorTexts().join('|').toStdString(),
                  c.error.isEmpty() ? std::string()
                                    : QString(c.error).arg(logs + "/" + c.name).toStdString());
    }
    EXPECT_EQ(readAll(home + "/.bashrc"), "# de juf\n");
}

} // namespace
