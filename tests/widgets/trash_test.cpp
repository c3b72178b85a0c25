#include "logbook/LTKW_Res.h"
#include "viewer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using ltkw::test::DialogAnswers;
using ltkw::test::fileList;
using ltkw::test::Logs;
using ltkw::test::memo;
using ltkw::test::readAll;
using Viewer = ltkw::test::ShownViewer;

namespace {

// Points the desktop's data folder (and with it the home trash) elsewhere for one test.
class DataHome {
  public:
    explicit DataHome(const QString &path) : previous_(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(path));
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", previous_); }
    DataHome(const DataHome &) = delete;
    DataHome &operator=(const DataHome &) = delete;

  private:
    QByteArray previous_;
};

void deleteShownLog(const Viewer &v) {
    DialogAnswers answers;
    answers.boxAnswer = QMessageBox::Yes;
    v.click("verwijderen");
    EXPECT_EQ(answers.boxes.size(), 1u);
    EXPECT_TRUE(answers.errorTexts().isEmpty());
}

TEST(Trash, ADeletedLogCanBeRestoredFromTheTrash) {
    Viewer v(Logs{{"a.log", "een\r\ntwee"}, {"b.log", "drie"}});
    const DataHome home(v.wd.file("share"));
    v.open(0);
    deleteShownLog(v);

    EXPECT_FALSE(QFile::exists(v.wd.file("Logboek/a.log")));
    EXPECT_EQ(readAll(v.wd.file("share/Trash/files/a.log")), "een\r\ntwee");
    const std::string info = readAll(v.wd.file("share/Trash/info/a.log.trashinfo"));
    EXPECT_NE(info.find("Path=" + v.wd.file("Logboek/a.log").toStdString()), std::string::npos)
        << info;
    // The rest is as after any delete.
    EXPECT_EQ(v.listed(), QStringList{"b.log"});
    EXPECT_TRUE(fileList(*v.w)->selectedItems().isEmpty());
    EXPECT_TRUE(memo(*v.w)->toPlainText().isEmpty());
}

TEST(Trash, WhereNoTrashCanTakeTheLogItIsDeleted) {
    Viewer v(Logs{{"a.log", "een"}, {"b.log", "twee"}});
    // The data folder lies under a plain file, so no trash can be made there; the log folder is
    // on the home's file system, so no other trash may take it either.
    v.wd.write("geen-map", "");
    const DataHome home(v.wd.file("geen-map/share"));
    v.open(0);
    deleteShownLog(v);

    EXPECT_FALSE(QFile::exists(v.wd.file("Logboek/a.log")));
    EXPECT_EQ(v.listed(), QStringList{"b.log"});
    // Qt's move into the trash, asked regardless, would file the log under files/ and info/
    // beside the working directory: the log folder.
    EXPECT_EQ(QDir(v.wd.file("Logboek")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"b.log"});
    EXPECT_EQ(QDir(v.wd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"Logboek", "geen-map"}));
}

} // namespace
