#pragma once
// Helpers for tests of the real windows on the offscreen platform.

#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>

#include <QObject>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class QDialog;
class QListWidget;
class QWidget;

namespace ltkw::test {

// A window's control, found by its object name; a missing one fails the test at once.
template <typename T> [[nodiscard]] T *control(const QObject &window, const char *name) {
    T *found = window.findChild<T *>(QLatin1String(name));
    if (found == nullptr)
        throw std::logic_error(std::string("no control named ") + name);
    return found;
}

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    Qt::WindowModality modality = Qt::NonModal;
};

// Answers every dialog the program runs while it lives: message boxes with `boxAnswer`, the
// save dialog with `saveAs` (empty: cancel). Records what was shown.
class DialogAnswers {
  public:
    DialogAnswers();
    ~DialogAnswers();
    DialogAnswers(const DialogAnswers &) = delete;
    DialogAnswers &operator=(const DialogAnswers &) = delete;

    QMessageBox::StandardButton boxAnswer = QMessageBox::Ok;
    QString saveAs;
    std::vector<ShownBox> boxes;
    int fileDialogs = 0;
    std::function<void(QDialog &)> onDialog; // runs before the answer is given

    [[nodiscard]] QStringList errorTexts() const;
};

// A fresh working directory for one test; the previous one comes back afterwards.
class WorkingDirectory {
  public:
    WorkingDirectory();
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory &) = delete;
    WorkingDirectory &operator=(const WorkingDirectory &) = delete;

    [[nodiscard]] QString path() const { return dir_.path(); }
    [[nodiscard]] QString file(const QString &relative) const { return dir_.filePath(relative); }
    void write(const QString &relative, const std::string &bytes) const;
    // Adds the bytes at the file's end, as the game adds to a log.
    void append(const QString &relative, const QByteArray &bytes) const;

  private:
    QByteArray previous_;
    QTemporaryDir dir_;
};

[[nodiscard]] std::string readAll(const QString &path);

// The names a list shows, top to bottom.
[[nodiscard]] QStringList listedNames(const QListWidget &list);
// Clicks the entry in `row` of a list with the left button.
void clickRow(QListWidget &list, int row);

} // namespace ltkw::test
