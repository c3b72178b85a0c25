/*
 * Stands in for the user in widget tests: dialogs get prepared answers, files are written and read
 * in a working directory of the test's own, and list rows are clicked with real mouse events. The
 * dialog runner and the current directory are state of the whole process, so each is set in a
 * constructor and put back in the destructor, and these objects must outlive the window actions
 * that rely on them.
 */
#include "support.h"

#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace ltkw::test {

DialogAnswers::DialogAnswers() {
    setDialogRunner([this](QDialog &dialog) -> int {
        // Called before the answer is chosen, so a test can still change saveAs or boxAnswer for
        // this very dialog.
        if (onDialog)
            onDialog(dialog);
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                             box->standardButton(box->defaultButton()), box->windowModality()});
            return boxAnswer;
        }
        if (auto *files = qobject_cast<QFileDialog *>(&dialog)) {
            ++fileDialogs;
            // An empty saveAs plays the user who cancels; the dialog is counted all the same.
            if (saveAs.isEmpty())
                return QDialog::Rejected;
            files->selectFile(saveAs);
            return QDialog::Accepted;
        }
        ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
        return QDialog::Rejected;
    });
}

// The runner holds this object's address, so it must not stay set after the object is gone.
DialogAnswers::~DialogAnswers() { setDialogRunner({}); }

QStringList DialogAnswers::errorTexts() const {
    QStringList texts;
    for (const auto &box : boxes)
        if (box.icon == QMessageBox::Critical)
            texts.append(box.text);
    return texts;
}

WorkingDirectory::WorkingDirectory() : previous_(QFile::encodeName(QDir::currentPath())) {
    if (!dir_.isValid() || !QDir::setCurrent(dir_.path()))
        ADD_FAILURE() << "cannot make a working directory";
}

WorkingDirectory::~WorkingDirectory() {
    // Runs before the members are destroyed, so the process has left dir_ by then.
    if (::chdir(previous_.constData()) != 0)
        ADD_FAILURE() << "cannot go back to " << previous_.constData();
}

namespace {
void put(const QString &path, const char *bytes, qint64 size, QIODevice::OpenMode mode) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(mode) || f.write(bytes, size) != size)
        ADD_FAILURE() << "cannot write " << path.toStdString();
}
} // namespace

void WorkingDirectory::write(const QString &relative, const std::string &bytes) const {
    put(file(relative), bytes.data(), static_cast<qint64>(bytes.size()), QIODevice::WriteOnly);
}

void WorkingDirectory::append(const QString &relative, const QByteArray &bytes) const {
    // Append alone also opens for writing and keeps the existing bytes, where WriteOnly in write()
    // truncates them.
    put(file(relative), bytes.constData(), bytes.size(), QIODevice::Append);
}

std::string readAll(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QStringList listedNames(const QListWidget &list) {
    QStringList names;
    for (int i = 0; i < list.count(); ++i)
        names.append(list.item(i)->text());
    return names;
}

void clickRow(QListWidget &list, int row) {
    QListWidgetItem *item = list.item(row);
    // A failed assertion returns from this function only; the calling test runs on.
    ASSERT_NE(item, nullptr) << "no row " << row;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
}

} // namespace ltkw::test
