// The log book window. Its constructor builds it in parts: the scrolled client, the header
// (background, title, stop and back), the list panel with the watch that follows the log folder
// and the shown log, the content panel, and the commands: one action a command with its key,
// enabled from the view in front. The content panel's controls (the memo and its actions, the
// find bar) follow once the window has painted, or when a log opens sooner. The handlers
// follow: start-up and resizing, opening a log (the shown log reads it into the memo and follows
// it as the game writes it), going back and stopping, and the press effect of the image buttons.
// Saving, deleting and printing the log are in LTKW_Res_actions.cpp.

#include "logbook/LTKW_Res.h"

#include "logbook/Frame3ds.h"
#include "logbook/file_list_box.h"
#include "logbook/find_bar.h"
#include "logbook/job.h"
#include "logbook/log_files.h"
#include "logbook/log_watch.h"
#include "logbook/memo.h"
#include "logbook/shown_log.h"
#include "logbook/trash.h"
#include "logbook/window_parts.h"
#include "platform/after_first_paint.h"
#include "platform/error_report.h"
#include "platform/fonts.h"
#include "platform/image_button.h"
#include "platform/picture.h"
#include "platform/placement.h"
#include "platform/readable_text.h"
#include "platform/scrolled_client.h"
#include "platform/text_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <initializer_list>
#include <utility>

namespace {

// The words on the content panel's buttons, which their commands say too.
const QString kSaveWord = QStringLiteral("opslaan als...");
const QString kDeleteWord = QStringLiteral("verwijderen");
const QString kPrintWord = QStringLiteral("afdrukken");

using ltkw::parts::asset;
using ltkw::parts::attachCommand;
using ltkw::parts::imageButton;
using ltkw::parts::kPanelColour;
using ltkw::parts::label;
using ltkw::parts::panel;
using ltkw::parts::picture;
using ltkw::parts::tellKey;

// An image button's handlers: the press effect on press and release (and Stop's end), the
// action on a click.
struct ButtonHandlers {
    ltkw::ImageButton *button;
    void (TLog1::*down)();
    void (TLog1::*up)();
    void (TLog1::*click)();
};

void connectButtons(TLog1 *window, std::initializer_list<ButtonHandlers> buttons) {
    for (const ButtonHandlers &b : buttons) {
        ltkw::connectHandler(b.button, &ltkw::ImageButton::mouseDown, window, b.down);
        ltkw::connectHandler(b.button, &ltkw::ImageButton::mouseUp, window, b.up);
        if (b.click != nullptr)
            ltkw::connectHandler(b.button, &ltkw::ImageButton::clicked, window, b.click);
    }
}

} // namespace

TLog1::TLog1(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Log1"));
    setWindowTitle(QStringLiteral("Letterkwast Kiem - Logboek"));
    setFont(ltkw::arial(10, true));
    // From a picture decoded here: an icon given a path asks every image format plugin about it.
    setWindowIcon(QIcon(ltkw::loadPicture(QStringLiteral(":/logbook/icon.png"))));

    createScrolledClient();
    createHeader();
    createListPanel();
    // The content panel is there from the start, covered by the list: its controls may come
    // later. The memo and its fonts, the buttons' pictures and the find bar take about a tenth
    // of the window's start, and the list view shows none of them.
    Panel3 = panel(client_, "Panel3");
    connectActions();
    createCommands();
    ltkw::guarded([this] { FormCreate(); });
    if (view_ == View::NoLogFolder)
        ensureContent(); // no log folder: the content panel shows from the start
    else
        buildContentAfterFirstPaint();
    FileListBox1->setFocus();
}

TLog1::~TLog1() {
    // A log coming into the memo stops while the memo is still here.
    if (shownLog_ != nullptr)
        shownLog_->cancelLoad();
    // A job at work is stopped (or finished) and waited for while all it uses is still here; its
    // end then reaches no one.
    // Also one whose end was taken already but that is not yet gone (Stop ended the run).
    const auto jobs = findChildren<ltkw::Job *>(Qt::FindDirectChildrenOnly);
    for (ltkw::Job *job : jobs) {
        job->disconnect(this);
        delete job;
    }
}

void TLog1::createScrolledClient() {
    // The controls lie on a client that the window scrolls when it is smaller than a panel.
    scroller_ = new ltkw::ScrolledClient(this);
    client_ = scroller_->client();
    new ltkw::RestoredFrameFitter(this);
}

void TLog1::createHeader() {
    // The parchment background as large as the screen, the title, the studio's logo, and the
    // stop and back buttons.
    Frame1 = new TFrame(client_);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(0, 0, 641, 281);
    Frame1->setFont(ltkw::arial(8, false));
    Frame1->setAlignment(TFrame::Alignment::Center);
    Frame1->setBorder(1);
    Frame1->setBorderStyle(TFrame::BevelStyle::None);
    Frame1->setAttach(TFrame::Attach::None);
    Frame1->setActived(true);
    const QPixmap parchment = asset("parchment.png");
    Frame1->setActiveBitmap(parchment);

    Image7 = picture(client_, "Image7", "title.png", {56, 6}, QStringLiteral("Letterkwast Kiem"));
    Image7->setStretch(true);
    Stop = imageButton(client_, "Stop", "stop.png", {272, 63}, QStringLiteral("stop"));
    Label3 = label(client_, "Label3", QStringLiteral("Een spel van team Letterkwast"),
                   ltkw::arial(8, true), {60, 38, 175, 14});
    Label3->setAttribute(Qt::WA_TransparentForMouseEvents);
    Image1 =
        picture(client_, "Image1", "studio.png", {477, 8}, QStringLiteral("Logo van de studio"));
    Terug = imageButton(client_, "Terug", "terug.png", {56, 63}, QStringLiteral("terug"));
    Terug->hide();
    Label1 = label(client_, "Label1", QStringLiteral("Logboek"), ltkw::arial(14, true),
                   {328, 10, 82, 22});
    // Both lie on the parchment, whatever colours the desktop's theme gives texts.
    const QList<QColor> onParchment = ltkw::coloursOf(parchment.toImage());
    ltkw::keepReadableOn(Label3, onParchment);
    ltkw::keepReadableOn(Label1, onParchment);
}

void TLog1::createListPanel() {
    // The list view: the log folder's logs, with a word on how to open one.
    Panel1 = panel(client_, "Panel1");
    Image2 = picture(Panel1, "Image2", "bullet.png", {269, 17}, QStringLiteral("Groen blokje"));
    Label2 = label(Panel1, "Label2",
                   QStringLiteral("Klik op de naam van het gewenste bestand. De inhoud van het "
                                  "bestand wordt automatisch getoond."),
                   ltkw::arial(8, true), {269, 53, 200, 42});
    Label2->setWordWrap(true);
    ltkw::keepReadableOn(Label2, {kPanelColour});
    Image8 = picture(Panel1, "Image8", "publisher.png", {276, 240},
                     QStringLiteral("Logo van de uitgeverij"));
    FileListBox1 = new TFileListBox(Panel1);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setAccessibleName(QStringLiteral("Logboeken"));
    FileListBox1->setGeometry(16, 16, 233, 430);
    FileListBox1->setFont(ltkw::arial(10, true));
    FileListBox1->viewport()->setCursor(Qt::PointingHandCursor);
    // One watch follows the log folder for the list and the shown log for the memo.
    logWatch_ = new ltkw::LogWatch(this);
    logWatch_->setObjectName(QStringLiteral("LogWatch"));
    FileListBox1->setWatch(logWatch_);
}

void TLog1::ensureContent() {
    if (Memo1 != nullptr)
        return;
    createContentPanel();
    connectContentButtons();
    createFindBar();
    // The buttons act through their commands, made with the window.
    attachCommand(opnieuw_opslaan, saveAgain_);
    attachCommand(verwijderen, delete_);
    attachCommand(afdrukken, print_);
    // Made after the panel may have shown: shown as the panel shows them, the find bar closed.
    for (QWidget *control :
         std::initializer_list<QWidget *>{opnieuw_opslaan, verwijderen, afdrukken, Memo1})
        control->show();
    setTabOrder(FileListBox1, Memo1);
}

void TLog1::buildContentAfterFirstPaint() {
    // The list lies in front and paints with the rest of the window; the content is built from
    // the event loop once that painting is done, unless something needed it sooner.
    ltkw::afterFirstPaint(FileListBox1->viewport(), this, [this] {
        ltkw::guarded([this] { ensureContent(); });
        ltkw::trash::clearInterruptedJobs();
    });
}

void TLog1::createContentPanel() {
    // The content view: the memo with the shown log, and the actions on it.
    opnieuw_opslaan = imageButton(Panel3, "opnieuw_opslaan", "opslaan.png", {16, 413}, kSaveWord);
    verwijderen = imageButton(Panel3, "verwijderen", "verwijderen.png", {193, 413}, kDeleteWord);
    verwijderen->setStretch(true);
    afdrukken = imageButton(Panel3, "afdrukken", "afdrukken.png", {370, 413}, kPrintWord);
    Memo1 = new ltkw::Memo(Panel3); // empty: nothing is shown before a log is opened
    Memo1->setObjectName(QStringLiteral("Memo1"));
    shownLog_ = new ltkw::ShownLog(Memo1, logWatch_, this);
    // A log that fails to read after it began to show was never opened: the list comes back.
    connect(shownLog_, &ltkw::ShownLog::openFailed, this, [this] {
        nameMemo();
        if (view_ == View::Content)
            showListView();
    });
    // What the user does in the memo that may change its text, or needs all of it, waits for
    // the log to be all in.
    Memo1->installEventFilter(this);
    Memo1->viewport()->installEventFilter(this);
    nameMemo();
    Memo1->setGeometry(16, 16, 505, 385);
    // Plain text drawn without kerning: each character keeps its own width, so a line measures
    // the same wherever it wraps or prints, and large logs lay out much faster.
    QFont memoFont = font();
    memoFont.setStyleStrategy(QFont::PreferNoShaping);
    Memo1->setFont(memoFont);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
}

void TLog1::connectActions() {
    connectButtons(this,
                   {
                       {Stop, &TLog1::StopMouseDown, &TLog1::StopMouseUp, nullptr},
                       {Terug, &TLog1::TerugMouseDown, &TLog1::TerugMouseUp, &TLog1::TerugClick},
                   });
    ltkw::connectHandler(FileListBox1, &TFileListBox::entryChosen, this, &TLog1::FileListBox1Click);
}

void TLog1::connectContentButtons() {
    connectButtons(this, {
                             {opnieuw_opslaan, &TLog1::opnieuw_opslaanMouseDown,
                              &TLog1::opnieuw_opslaanMouseUp, &TLog1::opnieuw_opslaanClick},
                             {verwijderen, &TLog1::verwijderenMouseDown, &TLog1::verwijderenMouseUp,
                              &TLog1::verwijderenClick},
                             {afdrukken, &TLog1::afdrukkenMouseDown, &TLog1::afdrukkenMouseUp,
                              &TLog1::afdrukkenClick},
                         });
}

void TLog1::createFindBar() {
    // Finding lies on the content view; the bar tells when it opens or closes, by a command or
    // by its own controls.
    findBar_ = new ltkw::FindBar(Memo1, Panel3);
    // Finding counts and steps through the whole log.
    findBar_->setBeforeSearch([this] { return finishLoad(); });
    connect(findBar_, &ltkw::FindBar::openChanged, this, &TLog1::updateCommands);
    // The bar takes the panel's colour; its words lie on it (its edit box has the theme's own).
    for (QWidget *word : findBar_->findChildren<QWidget *>())
        if (qobject_cast<QLabel *>(word) != nullptr || qobject_cast<QToolButton *>(word) != nullptr)
            ltkw::keepReadableOn(word, {kPanelColour});
}

void TLog1::createCommands() {
    // One action a command, with its key, on the window: a key acts wherever the focus is in the
    // window, and not while a dialog is open. An image button's command clicks it as the left
    // button does (press effect and dialogs included), and a screen reader's press goes through
    // it too. Deleting takes Ctrl+D: the memo edits with Delete alone, with Shift (cut) and with
    // Ctrl (the word after the caret).
    const auto command = [this](const char *name, const QString &text, const QKeySequence &key) {
        auto *action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        addAction(action);
        return action;
    };
    // The image buttons' commands say what the button's face says; a button of the content
    // panel takes its command when it is built.
    const auto buttonCommand = [&](const char *name, const QString &word, const QKeySequence &key) {
        QAction *action = command(name, word, key);
        action->setAutoRepeat(false); // one press, one action, as with the mouse
        return action;
    };
    saveAgain_ = buttonCommand("saveAgain", kSaveWord, QKeySequence(Qt::CTRL | Qt::Key_S));
    delete_ = buttonCommand("delete", kDeleteWord, QKeySequence(Qt::CTRL | Qt::Key_D));
    print_ = buttonCommand("print", kPrintWord, QKeySequence(Qt::CTRL | Qt::Key_P));
    stop_ = buttonCommand("stop", Stop->accessibleName(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    attachCommand(Stop, stop_);
    back_ = buttonCommand("back", Terug->accessibleName(), QKeySequence());
    Terug->setAction(back_);
    escape_ = command("escape", QStringLiteral("sluiten"), QKeySequence(Qt::Key_Escape));
    escape_->setAutoRepeat(false);
    connect(escape_, &QAction::triggered, this, &TLog1::escapePressed);
    tellKey(Terug, escape_); // Escape goes back when nothing lies over the log

    find_ = command("find", QStringLiteral("zoeken"), QKeySequence(Qt::CTRL | Qt::Key_F));
    findNext_ = command("findNext", QStringLiteral("volgende"), QKeySequence(Qt::Key_F3));
    findPrevious_ =
        command("findPrevious", QStringLiteral("vorige"), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    // Enabled with the content panel in front, and so with its find bar built.
    connect(find_, &QAction::triggered, this, [this] { findBar_->open(); });
    connect(findNext_, &QAction::triggered, this, [this] { findBar_->next(); });
    connect(findPrevious_, &QAction::triggered, this, [this] { findBar_->previous(); });
    updateCommands();
}

void TLog1::updateCommands() {
    // A command is there while a user could reach it with the mouse: the actions on the log and
    // finding while the content panel lies in front, back while it shows, stop always. Escape
    // closes what lies on top: the find bar wherever it was left open, else the log.
    // While a long command is at work the window is busy: nothing else runs, and no key edits
    // the log it acts on; Stop (and closing the window) stops the command first.
    const bool contentInFront = view_ != View::List && !busy();
    for (QAction *onContent : {saveAgain_, delete_, print_, find_, findNext_, findPrevious_})
        onContent->setEnabled(contentInFront);
    back_->setEnabled(view_ == View::Content && !busy());
    stop_->setEnabled(true);
    escape_->setEnabled(!busy() && (findOpen() || back_->isEnabled()));
    Panel1->setEnabled(!busy());
    if (Memo1 != nullptr)
        Memo1->setReadOnly(busy());
}

bool TLog1::findOpen() const { return findBar_ != nullptr && findBar_->isOpen(); }

void TLog1::escapePressed() {
    if (findOpen())
        findBar_->close();
    else
        back_->trigger();
}

void TLog1::FormCreate() {
    // The memo starts empty: it is built so, with the content panel's other controls.
    const QByteArray workingDirectory = QFile::encodeName(QDir::currentPath());
    logFolder_ = workingDirectory + "/Logboek";
    if (QFileInfo(QFile::decodeName(logFolder_)).isDir()) {
        FileListBox1->setDirectory(logFolder_);
        showListView();
        return;
    }
    // Without a log folder the covered list shows the working directory's logs.
    FileListBox1->setDirectory(workingDirectory);
}

void TLog1::FormResize() {
    // Every control lies within the panels' far edges: a bar shows where they do not fit what
    // the window shows, so that each can be scrolled to (at the stored layout the window
    // needs 594 x 564, not only the panel's 537 x 461). A shown bar takes room from the other
    // direction.
    const QRect panels = Panel1->geometry().united(Panel3->geometry());
    const QSize farEdge(panels.right() + 1, panels.bottom() + 1);
    // The background as large as the screen, and on a screen smaller than the panels' far
    // edges as large as those, so that nothing bare shows when scrolled to the end.
    if (const QScreen *s = screen())
        Frame1->resize(s->geometry().size().expandedTo(farEdge));
    scroller_->fitTo(farEdge);
}

void TLog1::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    scroller_->setGeometry(rect());
    FormResize();
}

void TLog1::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    followScreen();
    FormResize();
}

void TLog1::followScreen() {
    // The background is as large as the screen: it follows a screen that changes size while the
    // window keeps its own, and a move to another screen.
    QWindow *window = windowHandle();
    if (window == nullptr || screenFollowed_)
        return;
    screenFollowed_ = true;
    auto watch = [this](QScreen *screen) {
        disconnect(screenGeometry_);
        if (screen != nullptr)
            screenGeometry_ =
                ltkw::connectHandler(screen, &QScreen::geometryChanged, this, &TLog1::FormResize);
    };
    connect(window, &QWindow::screenChanged, this, watch);
    ltkw::connectHandler(window, &QWindow::screenChanged, this, &TLog1::FormResize);
    watch(window->screen());
}

void TLog1::showListView() {
    view_ = View::List;
    Panel1->raise();
    Terug->hide();
    updateCommands();
}

void TLog1::showContentView() {
    view_ = View::Content;
    Panel3->raise();
    Terug->show();
    updateCommands();
}

bool TLog1::loading() const { return shownLog_ != nullptr && shownLog_->loading(); }

bool TLog1::finishLoad() {
    if (!loading())
        return true;
    bool read = false;
    ltkw::guarded([&] {
        shownLog_->finishLoad();
        read = true;
    });
    return read;
}

bool TLog1::eventFilter(QObject *watched, QEvent *event) {
    if (loading() && (watched == Memo1 || watched == Memo1->viewport()) &&
        ltkw::mayChangeOrTakeAll(*event))
        return !finishLoad(); // a log that failed to read is not the one the user acted on
    return QWidget::eventFilter(watched, event);
}

QByteArray TLog1::currentLogPath() const {
    return shownLog_ != nullptr ? shownLog_->path() : QByteArray();
}

void TLog1::setMemoCapacity(std::size_t bytes) {
    ensureContent();
    shownLog_->setCapacity(bytes);
}

void TLog1::setSliceBytes(std::size_t bytes) {
    ensureContent();
    shownLog_->setSliceBytes(bytes);
}

void TLog1::FileListBox1Click() {
    const QByteArray path = FileListBox1->selectedPath();
    if (path.isEmpty() || busy())
        return;
    ensureContent();
    shownLog_->open(path);
    nameMemo();
    showContentView();
}

void TLog1::nameMemo() {
    // A screen reader names the memo by the log it shows: which log is open is seen nowhere
    // else in the window.
    const QByteArray &shown = shownLog_->path();
    Memo1->setAccessibleName(Memo1->loaded() && !shown.isEmpty()
                                 ? QFileInfo(ltkw::displayPath(shown)).fileName()
                                 : QStringLiteral("Logboek"));
}

void TLog1::TerugClick() {
    shownLog_->cancelLoad(); // the log coming in is not read further: the memo is as before it
    nameMemo();
    showListView();
}

void TLog1::StopMouseDown() { Stop->pressIn(); }

void TLog1::StopMouseUp() {
    Stop->pressOut();
    if (shownLog_ != nullptr)
        shownLog_->cancelLoad();
    if (busy()) { // the command at work is stopped, and the program ends once it has
        quitAfterJob_ = true;
        job_->cancel();
        return;
    }
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TLog1::closeEvent(QCloseEvent *event) {
    if (shownLog_ != nullptr)
        shownLog_->cancelLoad();
    if (busy()) { // the command at work is stopped first: the window closes once it has
        closeAfterJob_ = true;
        job_->cancel();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TLog1::TerugMouseDown() { Terug->pressIn(); }
void TLog1::TerugMouseUp() { Terug->pressOut(); }
void TLog1::opnieuw_opslaanMouseDown() { opnieuw_opslaan->pressIn(); }
void TLog1::opnieuw_opslaanMouseUp() { opnieuw_opslaan->pressOut(); }
void TLog1::verwijderenMouseDown() { verwijderen->pressIn(); }
void TLog1::verwijderenMouseUp() { verwijderen->pressOut(); }
void TLog1::afdrukkenMouseDown() { afdrukken->pressIn(); }
void TLog1::afdrukkenMouseUp() { afdrukken->pressOut(); }
