// A fuzzer for the log book window: seeded random sequences of key presses and of presses,
// moves and releases of all three mouse buttons over every control of the real window, on the
// offscreen platform, with the dialogs answered at random and the clipboard sometimes empty.
// A game writes beside it as it does while a pupil plays: it adds lines to a log, makes a new
// one, writes one anew, replaces one by a rename, removes one, so that the window's events
// meet the list and the shown log following the folder. After each sequence the window must
// be in one of its two views and every log on disk must hold what the game last wrote to it,
// unless it was deleted. A failing sequence prints its seed; run again with --seed SEED
// --sequences 1 to repeat it.
//
//   logbook_window_fuzz [--seed N] [--sequences N] [--events N]

#include "logbook/LTKW_Res.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "support.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <utility>

namespace {

struct Options {
    unsigned seed = 1;
    int sequences = 100;
    int events = 400;
};

const std::map<QString, std::string> kLogs = {
    {QStringLiteral("een.log"), "Speler: Sanne\r\nScore: 4 van 5\r\n"},
    {QStringLiteral("oud.log"), "Ren\xe9"
                                "e \x80 5\r\nru\xefne\r\n"},
    {QStringLiteral("leeg.log"), ""},
    {QStringLiteral("lang.log"), std::string(20000, '\xa0') + "\r\n" + std::string(300, 'x')},
    // Large enough to come into the memo over many turns of the event loop in the window's
    // small slices: events and the game's writes meet it half way.
    {QStringLiteral("groot.log"),
     [] {
         std::string s;
         for (int i = 0; i < 8000; ++i)
             s += "Speler " + std::to_string(i % 30) + ": woord " + std::to_string(i) + " goed\r\n";
         return s;
     }()},
    {QStringLiteral("regels.log"),
     [] {
         std::string s;
         for (int i = 0; i < 300; ++i)
             s += "regel " + std::to_string(i) + (i % 3 ? "\n" : "\r");
         return s;
     }()},
};

// The game beside the window: writes the log folder as a game does, and knows what each log
// it wrote holds, so that a byte the window changes in a log is found.
class Game {
  public:
    Game(const ltkw::test::WorkingDirectory &work, unsigned seed)
        : work_(work), folder_(work.file(QStringLiteral("Logboek"))), random_(seed) {}

    // Puts every log back as it was. Says whether all were written (what failed is reported).
    [[nodiscard]] bool start() {
        for (const auto &[name, bytes] : kLogs)
            work_.write(QStringLiteral("Logboek/") + name, bytes);
        QDir(folder_).remove(QStringLiteral("nieuw.log"));
        written_.clear();
        for (const auto &[name, bytes] : kLogs)
            written_[name] = bytes;
        return !testing::Test::HasFailure();
    }

    // One change of the game's, of a log the window may show.
    void play() {
        static const QString names[] = {QStringLiteral("een.log"), QStringLiteral("regels.log"),
                                        QStringLiteral("lang.log"), QStringLiteral("nieuw.log"),
                                        QStringLiteral("groot.log")};
        const QString name = names[random_() % std::size(names)];
        const QString path = QDir(folder_).filePath(name);
        const std::string line = "Score: " + std::to_string(random_() % 100) + " van 5\r\n";
        switch (random_() % 6) {
        case 0:
        case 1: // a line more, in a log that is there or a new one
        {
            const bool there = QFile::exists(path);
            work_.append(QStringLiteral("Logboek/") + name, QByteArray::fromStdString(line));
            written_[name] = (there ? written_[name] : std::string()) + line;
            break;
        }
        case 2: // a new session: cut short and written anew
            written_[name] = "Speler: Daan\r\n" + line;
            work_.write(QStringLiteral("Logboek/") + name, written_[name]);
            break;
        case 3: { // written beside it and renamed over it
            written_[name] = "Speler: Noor\r\n" + line + line;
            work_.write(QStringLiteral("Logboek/nieuw.tmp"), written_[name]);
            const QByteArray from = QFile::encodeName(QDir(folder_).filePath("nieuw.tmp"));
            EXPECT_EQ(std::rename(from.constData(), QFile::encodeName(path).constData()), 0);
            break;
        }
        case 4: // removed
            QFile::remove(path);
            break;
        default: // cut short to its first line
            if (QFile::exists(path)) {
                const std::string now = ltkw::test::readAll(path);
                const std::size_t first = now.find('\n');
                written_[name] = first == std::string::npos ? now : now.substr(0, first + 1);
                QFile::resize(path, static_cast<qint64>(written_[name].size()));
            }
            break;
        }
    }

    // What the game last wrote to each log, as its name in the folder.
    [[nodiscard]] const std::map<QString, std::string> &written() const { return written_; }

  private:
    const ltkw::test::WorkingDirectory &work_;
    QString folder_;
    std::mt19937 random_;
    std::map<QString, std::string> written_;
};

const Qt::Key kKeys[] = {Qt::Key_A,         Qt::Key_Z,        Qt::Key_Return, Qt::Key_Tab,
                         Qt::Key_Backspace, Qt::Key_Delete,   Qt::Key_Left,   Qt::Key_Right,
                         Qt::Key_Up,        Qt::Key_Down,     Qt::Key_Home,   Qt::Key_End,
                         Qt::Key_PageUp,    Qt::Key_PageDown, Qt::Key_Escape, Qt::Key_Menu,
                         Qt::Key_Space};
const std::pair<Qt::Key, Qt::KeyboardModifiers> kShortcuts[] = {
    {Qt::Key_A, Qt::ControlModifier},    {Qt::Key_C, Qt::ControlModifier},
    {Qt::Key_X, Qt::ControlModifier},    {Qt::Key_V, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier},    {Qt::Key_Y, Qt::ControlModifier},
    {Qt::Key_Insert, Qt::ShiftModifier}, {Qt::Key_Tab, Qt::ShiftModifier},
    {Qt::Key_End, Qt::ControlModifier},  {Qt::Key_Home, Qt::ShiftModifier},
    {Qt::Key_F, Qt::ControlModifier},    {Qt::Key_F3, Qt::NoModifier},
    {Qt::Key_F3, Qt::ShiftModifier}};
const Qt::MouseButton kButtons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};

// Sends one random event per turn of the event loop. A context menu that runs a loop of its
// own (the scroll bars') keeps receiving events; a turn that comes while the window is still
// handling the previous event in the same loop waits for the next.
class Driver {
  public:
    Driver(TLog1 &window, Game &game, unsigned seed, int events)
        : window_(window), game_(game), random_(seed), remaining_(events) {}

    void run() {
        post();
        // The stop button ends the event loop; the sequence goes on until its events are sent.
        while (!done_)
            QCoreApplication::exec();
    }

  private:
    // Turns still waiting when the driver goes are dropped with its context.
    void post() {
        QMetaObject::invokeMethod(
            &context_, [this] { tick(); }, Qt::QueuedConnection);
    }

    void tick() {
        if (done_)
            return;
        const int level = QThread::currentThread()->loopLevel();
        post();
        if (level <= busyLevel_)
            return;
        if (remaining_-- <= 0) {
            finish();
            return;
        }
        const int outer = busyLevel_;
        busyLevel_ = level;
        oneEvent();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        busyLevel_ = outer;
    }

    void finish() {
        done_ = true;
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        // The right button's release opens a context menu once it has been handled; a menu that
        // runs its own loop would wait there for events that no longer come: each closes as it
        // shows.
        qApp->installEventFilter(&menuCloser_);
        for (const Qt::MouseButton button : kButtons)
            if (held_ & button)
                QTest::mouseRelease(window_.windowHandle(), button, {}, lastPos_);
        QCoreApplication::exit(0);
    }

    struct MenuCloser : QObject {
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (event->type() == QEvent::Show && watched->isWidgetType() &&
                static_cast<QWidget *>(watched)->windowType() == Qt::Popup)
                QMetaObject::invokeMethod(static_cast<QWidget *>(watched), &QWidget::close,
                                          Qt::QueuedConnection);
            return false;
        }
    } menuCloser_;

    template <typename T> const T &pick(const T *items, std::size_t n) {
        return items[std::uniform_int_distribution<std::size_t>(0, n - 1)(random_)];
    }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // The window events go to: an open context menu, else the log window.
    QWindow *target() {
        if (QWidget *popup = QApplication::activePopupWidget(); popup && popup->isVisible())
            if (QWindow *handle = popup->windowHandle(); handle && handle->isVisible())
                return handle;
        return window_.windowHandle();
    }

    // A point inside a random visible control, or anywhere in the target window.
    QPoint somewhere(QWindow *into) {
        if (into == window_.windowHandle() && below(4) != 0) {
            const auto controls = window_.findChildren<QWidget *>();
            for (int tries = 0; tries < 8; ++tries) {
                QWidget *c = controls.at(below(static_cast<int>(controls.size())));
                if (!c->isVisible() || c->width() <= 0 || c->height() <= 0)
                    continue;
                const QPoint p = c->mapTo(&window_, QPoint(below(c->width()), below(c->height())));
                if (window_.rect().contains(p))
                    return p;
            }
        }
        return {below(std::max(into->width(), 1)), below(std::max(into->height(), 1))};
    }

    void oneEvent() {
        QWindow *into = target();
        if (into == nullptr)
            return;
        switch (below(11)) {
        case 0:
        case 1:
            QTest::keyClick(into, pick(kKeys, std::size(kKeys)));
            break;
        case 2: {
            const auto &[key, modifiers] = pick(kShortcuts, std::size(kShortcuts));
            QTest::keyClick(into, key, modifiers);
            break;
        }
        case 3:
            lastPos_ = somewhere(into);
            QTest::mouseMove(into, lastPos_);
            break;
        case 4:
        case 5: {
            const Qt::MouseButton button = pick(kButtons, std::size(kButtons));
            lastPos_ = somewhere(into);
            QTest::mousePress(into, button, {}, lastPos_);
            held_ |= button;
            break;
        }
        case 6:
        case 7: {
            const Qt::MouseButton button = pick(kButtons, std::size(kButtons));
            lastPos_ = somewhere(into);
            QTest::mouseRelease(into, button, {}, lastPos_);
            held_ &= ~button;
            break;
        }
        case 8: {
            lastPos_ = somewhere(into);
            QTest::mouseDClick(into, pick(kButtons, std::size(kButtons)), {}, lastPos_);
            break;
        }
        case 9:
            game_.play();
            break;
        default: {
            // The clipboard and the selection: empty, or holding text.
            QClipboard *clipboard = QGuiApplication::clipboard();
            const auto mode = below(2) && clipboard->supportsSelection() ? QClipboard::Selection
                                                                         : QClipboard::Clipboard;
            if (below(2) == 0)
                clipboard->clear(mode);
            else
                clipboard->setText(QStringLiteral("plak\ntekst"), mode);
            break;
        }
        }
    }

    QObject context_;
    TLog1 &window_;
    Game &game_;
    std::mt19937 random_;
    int remaining_;
    bool done_ = false;
    int busyLevel_ = -1;
    Qt::MouseButtons held_;
    QPoint lastPos_;
};

// The panel in front: the later one among the window's children lies above.
bool contentViewInFront(const TLog1 &w) {
    const auto *panel1 = w.findChild<QWidget *>(QStringLiteral("Panel1"));
    const auto *panel3 = w.findChild<QWidget *>(QStringLiteral("Panel3"));
    const QObjectList &siblings = panel1->parent()->children();
    return siblings.indexOf(panel3) > siblings.indexOf(panel1);
}

// Returns the problems found after one sequence.
QStringList problems(const TLog1 &w, const QDir &logFolder, const Game &game) {
    QStringList found;
    const auto *terug = w.findChild<QWidget *>(QStringLiteral("Terug"));
    if (contentViewInFront(w) != !terug->isHidden() && !logFolder.exists())
        found << QStringLiteral("the back button does not match the view");
    // The commands follow the view: those on the log while the content panel is in front, back
    // while its button shows.
    const auto enabled = [&w](const char *command) {
        return w.findChild<QAction *>(QLatin1String(command))->isEnabled();
    };
    if (enabled("saveAgain") != contentViewInFront(w) || enabled("find") != contentViewInFront(w))
        found << QStringLiteral("the commands on the log do not match the view");
    if (enabled("back") != !terug->isHidden())
        found << QStringLiteral("back does not match its button");
    for (const auto &[name, bytes] : game.written()) {
        QFile f(logFolder.filePath(name));
        if (!f.exists())
            continue; // deleted, as the user asked, or by the game
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != QByteArray::fromStdString(bytes))
            found << QStringLiteral("%1 changed on disk").arg(name);
    }
    return found;
}

} // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock"); // no real printer is ever reached
    // The logs it deletes go into a trash of the run's own, not the user's.
    const QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    ltkw::Application app(argc, argv, QStringLiteral("LTKW_LOG"),
                          QStringLiteral("nl.letterkwast.Logboek"));
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QByteArray flag = argv[i];
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (flag == "--seed")
            options.seed = static_cast<unsigned>(value);
        else if (flag == "--sequences")
            options.sequences = static_cast<int>(value);
        else if (flag == "--events")
            options.events = static_cast<int>(value);
    }

    const ltkw::test::WorkingDirectory work;
    const QDir root(work.path());
    const QDir logFolder(root.filePath(QStringLiteral("Logboek")));
    root.mkpath(QStringLiteral("opgeslagen"));
    std::mt19937 answers(options.seed);
    ltkw::setDialogRunner([&](QDialog &dialog) -> int {
        if (qobject_cast<QMessageBox *>(&dialog) != nullptr)
            return answers() % 2 ? QMessageBox::Yes : QMessageBox::No;
        if (auto *files = qobject_cast<QFileDialog *>(&dialog)) {
            if (answers() % 3 == 0)
                return QDialog::Rejected;
            // Sometimes a folder that is not there: the save fails with a report.
            files->selectFile(root.filePath(answers() % 4 ? QStringLiteral("opgeslagen/kopie.log")
                                                          : QStringLiteral("weg/kopie.log")));
            return QDialog::Accepted;
        }
        return QDialog::Rejected;
    });

    Game game(work, options.seed);
    int failures = 0;
    int endedInContentView = 0, deletions = 0, saves = 0;
    for (int s = 0; s < options.sequences; ++s) {
        const unsigned seed = options.seed + static_cast<unsigned>(s);
        QDir::setCurrent(root.path());
        if (!game.start())
            return 2;
        TLog1 window;
        static const QSize sizes[] = {{1000, 800}, {520, 440}, {300, 200}};
        window.setSliceBytes(4096); // a large log comes in over many turns
        window.resize(sizes[seed % 3]);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) {
            std::fprintf(stderr, "the window did not show\n");
            return 2;
        }
        Driver(window, game, seed, options.events).run();
        // A deletion the last events started ends first: the window is checked as it settles.
        if (!QTest::qWaitFor([&window] { return !window.busy(); }, 60000))
            std::fprintf(stderr, "seed %u: a command did not end\n", seed);
        const QStringList found = problems(window, logFolder, game);
        endedInContentView += contentViewInFront(window) ? 1 : 0;
        for (const auto &entry : kLogs)
            deletions += logFolder.exists(entry.first) ? 0 : 1; // by the user or the game
        saves += QFile::remove(root.filePath(QStringLiteral("opgeslagen/kopie.log"))) ? 1 : 0;
        for (const QString &problem : found)
            std::fprintf(stderr, "seed %u: %s\n", seed, qPrintable(problem));
        failures += found.isEmpty() ? 0 : 1;
    }
    // What the sequences reached, to show that they reach the window's actions at all.
    std::printf("%d sequences of %d events from seed %u: %d ended in the content view, %d logs "
                "deleted or removed by the game, %d saved\n",
                options.sequences, options.events, options.seed, endedInContentView, deletions,
                saves);
    std::printf("%d passed, %d failed\n", options.sequences - failures, failures);
    return failures == 0 ? 0 : 1;
}
