#pragma once

#include "logbook/log_files.h"

#include <QElapsedTimer>
#include <QListWidget>

class QFileSystemWatcher;
class QTimer;

// The list of a folder's logs, one plain name per line. Pointing it at a folder makes that
// folder the current directory, and so does every re-read. The list follows the folder: logs
// that appear, vanish or are renamed show moments later, the selected name stays selected, and
// no selection signal tells of it (the window opens a log on one).
class TFileListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit TFileListBox(QWidget *parent = nullptr);

    // Throws when the folder cannot be entered or read; the list then keeps its entries.
    void setDirectory(const QByteArray &folder);
    void reread();
    [[nodiscard]] QByteArray directory() const { return directory_; }
    // Full path of the selected entry, empty when nothing is selected.
    [[nodiscard]] QByteArray selectedPath() const;
    // Brings the list up to the folder's logs now; what the folder's notifications run, a
    // moment after the first of a burst. A folder that cannot be read keeps the list.
    void follow();

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Only the left button selects and opens an entry.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void setRowHeight();
    void rebuild(std::vector<ltkw::LogEntry> entries);

    QByteArray directory_;
    std::vector<ltkw::LogEntry> entries_;
    QFileSystemWatcher *watcher_;
    QTimer *followTimer_;
    QElapsedTimer sinceFollow_; // since the list last followed the folder
};
