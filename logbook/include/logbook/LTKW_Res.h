#pragma once

#include "logbook/log_printer.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <functional>

class QAction;
class QFileDialog;
class QFrame;
class QLabel;
class TFileListBox;
class TFrame;

namespace ltkw {
class FindBar;
class Job;
class ImageButton;
class LogWatch;
class Memo;
class Picture;
class ScrolledClient;
class ShownLog;
struct TrashOutcome;
} // namespace ltkw

// The log book window: a list view of the log folder's logs and a content view of one log,
// with the actions on the shown log. Each command is one QAction with its key, enabled from the
// view the window shows.
class TLog1 : public QWidget {
    Q_OBJECT
  public:
    // The content panel's controls (the memo, its buttons, the find bar) are built once the
    // window has painted the list view in front of them, or at once where something needs them
    // sooner: a log opened, no log folder to list.
    explicit TLog1(QWidget *parent = nullptr);
    ~TLog1() override;

    [[nodiscard]] QByteArray logFolder() const { return logFolder_; }
    [[nodiscard]] QByteArray currentLogPath() const;
    void setMemoCapacity(std::size_t bytes);
    // Logs are read in slices of this many bytes (tests make them small to meet every edge).
    void setSliceBytes(std::size_t bytes);
    [[nodiscard]] ltkw::LogPrinter &logPrinter() { return printer_; }
    // Whether a long command (a deletion, a print) is at work: its job ends it.
    [[nodiscard]] bool busy() const { return job_ != nullptr; }
    // Whether a log is still coming into the memo (the window answers meanwhile).
    [[nodiscard]] bool loading() const;
    // The job at work, if any.
    [[nodiscard]] ltkw::Job *job() const { return job_; }
    // How a deletion moves a log into the trash (ltkw::trashLog; tests hold it half way).
    using TrashWork = std::function<ltkw::TrashOutcome(
        const QByteArray &path, const std::function<bool(std::uint64_t, std::uint64_t)> &)>;
    void setTrashWork(TrashWork work) { trashWork_ = std::move(work); }

  private slots:
    // The window's handlers; the controls' signals run them under the standard error report.
    void FormCreate();
    void FormResize();
    void FileListBox1Click();
    void TerugClick();
    void StopMouseDown();
    void StopMouseUp();
    void TerugMouseDown();
    void TerugMouseUp();
    void opnieuw_opslaanMouseDown();
    void opnieuw_opslaanMouseUp();
    void verwijderenMouseDown();
    void verwijderenMouseUp();
    void afdrukkenMouseDown();
    void afdrukkenMouseUp();
    void opnieuw_opslaanClick();
    void verwijderenClick();
    void afdrukkenClick();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    // Which panel lies in front, and so which commands a user can reach.
    enum class View {
        NoLogFolder, // the window as built, where there is no log folder to list: the content
                     // panel over the list, with no way back
        List,        // the list view
        Content,     // a log opened from the list, with the way back
    };

    void createScrolledClient();
    void createHeader();
    void createListPanel();
    void createContentPanel();
    void ensureContent();
    void buildContentAfterFirstPaint();
    void connectActions();
    void connectContentButtons();
    void createFindBar();
    void createCommands();
    void updateCommands();
    [[nodiscard]] bool findOpen() const;
    void escapePressed();
    void followScreen();
    void nameMemo();
    QFileDialog &saveDialog();
    [[nodiscard]] bool askToDelete(const QString &question);
    // Puts the rest of a log coming in into the memo now, for a command that needs all of it;
    // false (the user told why) where it failed to read and the memo is back as before.
    bool finishLoad();
    // Runs `job`, the window busy until it ends; then `finished` runs under the error report,
    // unless the user closed the window or pressed Stop meanwhile: then the window does that.
    void runJob(ltkw::Job *job, std::function<void()> finished);
    void trashEnded(const QByteArray &path, const ltkw::TrashOutcome &trashed);
    void showListView();
    void showContentView();

    // Controls, in creation order; later ones lie above earlier ones. Tests find them by their
    // object names, which are these names.
    TFrame *Frame1;
    ltkw::Picture *Image7;
    ltkw::ImageButton *Stop;
    QLabel *Label3;
    ltkw::Picture *Image1;
    ltkw::ImageButton *Terug;
    QLabel *Label1;
    QFrame *Panel1;
    ltkw::Picture *Image2;
    QLabel *Label2;
    ltkw::Picture *Image8;
    TFileListBox *FileListBox1;
    QFrame *Panel3;
    // The content panel's controls: none until the content is built.
    ltkw::ImageButton *opnieuw_opslaan = nullptr;
    ltkw::ImageButton *verwijderen = nullptr;
    ltkw::ImageButton *afdrukken = nullptr;
    ltkw::Memo *Memo1 = nullptr;
    QFileDialog *SaveDialog1 = nullptr; // made at the first save, then kept with the window
    QString saveStartFolder_;           // where the first save dialog opened
    QString lastSavedPath_;             // the full path chosen at the last save, if any

    ltkw::FindBar *findBar_ = nullptr;
    View view_ = View::NoLogFolder;
    // The commands; the first five stand for the image buttons (back has no key of its own:
    // Escape goes back).
    QAction *saveAgain_ = nullptr;
    QAction *delete_ = nullptr;
    QAction *print_ = nullptr;
    QAction *back_ = nullptr;
    QAction *stop_ = nullptr;
    QAction *find_ = nullptr;
    QAction *findNext_ = nullptr;
    QAction *findPrevious_ = nullptr;
    QAction *escape_ = nullptr; // closes what lies on top: the find bar, else the log
    ltkw::ScrolledClient *scroller_;
    ltkw::LogWatch *logWatch_;           // the log folder for the list, the shown log for the memo
    ltkw::ShownLog *shownLog_ = nullptr; // with the memo
    QWidget *client_;
    QByteArray logFolder_;
    ltkw::LogPrinter printer_;
    QPointer<ltkw::Job> job_; // the long command at work
    TrashWork trashWork_;
    bool closeAfterJob_ = false;
    bool quitAfterJob_ = false;
    bool screenFollowed_ = false;
    QMetaObject::Connection screenGeometry_;
};
