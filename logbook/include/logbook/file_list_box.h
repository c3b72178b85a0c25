#pragma once

#include "logbook/log_files.h"

#include <QElapsedTimer>
#include <QListWidget>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

class QTimer;

namespace ltkw {
class LogWatch;
}

// The list of a folder's logs, one plain name per line. Pointing it at a folder makes that
// folder the current directory, and so does every re-read. With a watch, the list follows the
// folder: logs that appear, vanish or are renamed show moments later, the selected name stays
// selected, and no entry is chosen by it (the window opens a log when one is).
class TFileListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit TFileListBox(QWidget *parent = nullptr);

    // The watch that tells the list of changes in its folder; the list points it at the folder.
    void setWatch(ltkw::LogWatch *watch);

    // Throws when the folder cannot be entered or read; the list then keeps its entries.
    void setDirectory(const QByteArray &folder);
    void reread();
    [[nodiscard]] QByteArray directory() const { return directory_; }
    // Full path of the selected entry, empty when nothing is selected.
    [[nodiscard]] QByteArray selectedPath() const;
    // Brings the list up to the folder's logs now; what the watch's notifications run, a
    // moment after the first of a burst and at most twice a second. A folder that cannot be
    // read keeps the list.
    void follow();

  signals:
    // An entry was chosen: the selection went to it (by the mouse, the keys or a screen reader),
    // or the left button clicked it while it was already selected, as after going back.
    void entryChosen();

  protected:
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Only the left button selects and opens an entry.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    void selectionMoved(); // not Qt's selectionChanged, which it would hide
    void entryClicked();
    void rebuild(std::vector<ltkw::LogEntry> entries);
    void scheduleFollow();
    // Takes the logs that went out of the list and puts those that came in, each in its row
    // (many at once rebuild it); the selected name stays selected.
    void change(const std::vector<ltkw::LogEntry> &gone, std::vector<ltkw::LogEntry> came);
    // Where `entry` is, or would be, in the list.
    [[nodiscard]] std::size_t rowOf(const ltkw::LogEntry &entry) const;

    QByteArray directory_;
    std::vector<ltkw::LogEntry> entries_; // one a row, in the list's order
    // Each listed name with the number of the pass over the folder that last found it: a
    // re-read compares names only, and a name found before costs a look-up. Keyed by the
    // folder's own bytes and looked up by a view of them, so no name is copied to look it up;
    // the standard library's hash is cheap beside reading the folder.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, quint64, NameHash, std::equal_to<>> foundIn_;
    quint64 passes_ = 0;
    ltkw::LogWatch *watch_ = nullptr;
    QTimer *followTimer_;
    QElapsedTimer lastFollow_;
    // Tells a click on the already selected entry from one that changed the selection.
    unsigned selectionChanges_ = 0;
    unsigned selectionChangesAtPress_ = 0;
};
