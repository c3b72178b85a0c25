#pragma once

#include "logbook/log_files.h"

#include <QListWidget>

// The list of a folder's logs, one plain name per line. Pointing it at a folder makes that
// folder the current directory, and so does every re-read.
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

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Only the left button selects and opens an entry.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    QByteArray directory_;
    std::vector<ltkw::LogEntry> entries_;
};
