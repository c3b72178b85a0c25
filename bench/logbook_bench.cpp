// In-process measurements of the viewer's heavy paths, one per run so that the peak memory
// belongs to that path alone:
//   ltkw_logbook_bench load FILE     open FILE in the window, paint it once it is all in; also
//                                    the longest turn of the event loop meanwhile
//   ltkw_logbook_bench first FILE    open FILE in the window and paint its first screen
//   ltkw_logbook_bench plain FILE    the same document built by Qt alone, plainly (the floor)
//   ltkw_logbook_bench save FILE     open FILE, then save it again beside itself
//   ltkw_logbook_bench list FOLDER   list FOLDER's logs
//   ltkw_logbook_bench print FILE    open FILE, then print it (CUPS_SERVER names the queue)
//   ltkw_logbook_bench find FILE     open FILE, then find in it with the find bar
//   ltkw_logbook_bench follow FOLDER list FOLDER, then follow it as logs come and go
//   ltkw_logbook_bench poll FOLDER   make 1,000 logs in FOLDER, then follow it by polling
// Prints: "<what> <seconds> <peak resident MiB> <CPU seconds>"; find and follow print a line per
// figure. With LTKW_PERF_CTL naming perf's control fifo (perf record or perf stat with
// --control=fifo:PATH -D -1), perf counts the measured part of load, save and print alone.

#include "logbook/LTKW_Res.h"
#include "logbook/file_list_box.h"
#include "logbook/find_bar.h"
#include "logbook/job.h"
#include "logbook/log_files.h"
#include "logbook/log_watch.h"
#include "platform/application.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <sys/resource.h>

namespace {

// The window's controls by their object names, as the tests find them.
template <typename T> T *control(const TLog1 &window, const char *name) {
    T *found = window.findChild<T *>(QLatin1String(name));
    if (found == nullptr) {
        std::fprintf(stderr, "no control %s\n", name);
        std::exit(2);
    }
    return found;
}
TFileListBox *fileList(const TLog1 &window) {
    return control<TFileListBox>(window, "FileListBox1");
}
QPlainTextEdit *memo(const TLog1 &window) { return control<QPlainTextEdit>(window, "Memo1"); }

// Tells perf, where it listens, to count from here ("enable") or no longer ("disable").
void perfControl(const char *command) {
    static FILE *fifo = [] {
        const char *path = std::getenv("LTKW_PERF_CTL");
        return path != nullptr ? std::fopen(path, "w") : nullptr;
    }();
    if (fifo != nullptr) {
        std::fprintf(fifo, "%s\n", command);
        std::fflush(fifo);
    }
}

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The measured part of a run: its time, and the CPU the whole process spends meanwhile.
class Measured {
  public:
    Measured() {
        perfControl("enable");
        cpuBefore_ = cpuMs();
        timer_.start();
    }
    void report(const char *what) const {
        const double seconds = static_cast<double>(timer_.nsecsElapsed()) / 1e9;
        const double cpu = (cpuMs() - cpuBefore_) / 1e3;
        perfControl("disable");
        std::printf("%s %.3f %.0f %.3f\n", what, seconds, peakMiB(), cpu);
    }

  private:
    QElapsedTimer timer_;
    double cpuBefore_ = 0;
};

// A window whose log folder is FILE's folder, with FILE selected and shown.
void openLog(TLog1 &window, const QString &file) {
    const QString name = QFileInfo(file).fileName();
    for (int i = 0; i < fileList(window)->count(); ++i)
        if (fileList(window)->item(i)->text() == name) {
            fileList(window)->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
            return;
        }
    std::fprintf(stderr, "%s is not listed\n", qPrintable(name));
    std::exit(2);
}

double ms(const QElapsedTimer &timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// Runs the event loop until `signal` of `sender` comes; meanwhile notes the longest time the
// loop was held, from one turn of a zero timer to the next.
template <typename Signal>
double waitFor(const ltkw::FindBar *sender, Signal signal, const std::function<void()> &start) {
    QEventLoop loop;
    bool came = false;
    QObject::connect(sender, signal, &loop, [&] {
        came = true;
        loop.quit();
    });
    QElapsedTimer turn;
    double longest = 0;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, ms(turn));
        turn.start();
    });
    turn.start();
    start();
    longest = std::max(longest, ms(turn)); // the key itself
    turn.start();
    beat.start();
    if (!came)
        loop.exec();
    return longest;
}

// The find bar on the open log: the next match about 1 MB on, and counting every match of a
// word on every line, each as typed into the bar; then a step once the count is complete, and
// the count again after a line is added.
int find(TLog1 &window) {
    auto *bar = window.findChild<ltkw::FindBar *>(QStringLiteral("FindBar"));
    QPlainTextEdit *m = memo(window);
    const QTextBlock from = m->document()->findBlockByNumber(100000 / 64);
    QTextCursor at(from);
    m->setTextCursor(at);
    bar->open();
    QElapsedTimer timer;
    timer.start();
    waitFor(bar, &ltkw::FindBar::searched,
            [&] { bar->search(QStringLiteral("oefening 114000,")); });
    const double nextMs = ms(timer);
    const double distanceMB =
        static_cast<double>(m->textCursor().selectionStart() - from.position()) / 1e6;
    std::printf("next %.1f %.2f\n", nextMs, distanceMB);

    bar->search(QString());
    timer.start();
    const double held =
        waitFor(bar, &ltkw::FindBar::counted, [&] { bar->search(QStringLiteral("letterkwast")); });
    std::printf("count %.1f %.1f %s\n", ms(timer), held, qPrintable(bar->countText()));

    // A word found once, counted: the next match comes from the count, where a seek would go
    // round the whole log back to the same match.
    bar->search(QString());
    waitFor(bar, &ltkw::FindBar::counted, [&] { bar->search(QStringLiteral("oefening 114000,")); });
    timer.start();
    const double stepHeld = waitFor(bar, &ltkw::FindBar::searched, [&] { bar->next(); });
    std::printf("step %.1f %.1f %s\n", ms(timer), stepHeld, qPrintable(bar->wrapText()));

    // Every match of a word on every line counted, then a line added at the end, as following
    // adds what the game wrote: the count takes the new line.
    bar->search(QString());
    waitFor(bar, &ltkw::FindBar::counted, [&] { bar->search(QStringLiteral("letterkwast")); });
    timer.start();
    const double addedHeld = waitFor(bar, &ltkw::FindBar::counted, [&] {
        QTextCursor end(m->document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("Speler 1: oefening, woord letterkwast - goed\n"));
    });
    std::printf("added %.1f %.1f %s\n", ms(timer), addedHeld, qPrintable(bar->countText()));
    return 0;
}

// CPU milliseconds per second that the process spends while `change` runs every 20 ms for two
// seconds, in the event loop.
double stormCpu(const std::function<void(int)> &change) {
    int made = 0;
    QTimer storm;
    storm.setInterval(20);
    QObject::connect(&storm, &QTimer::timeout, [&] { change(made++); });
    const double before = cpuMs();
    storm.start();
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuMs() - before) / 2.0;
}

// A list of the folder's logs, followed: a re-read that finds nothing changed, one that finds
// a log more, and the CPU each second of two storms, a change every 20 ms for two seconds: logs
// made and removed, and a line appended to a log (as a game writes its session). Each storm
// also runs before the list exists: its floor, what the changes themselves cost the process.
int follow(const QString &folder) {
    const QStringList stormLogs = {folder + QStringLiteral("/storm0.log"),
                                   folder + QStringLiteral("/storm1.log"),
                                   folder + QStringLiteral("/spel.log")};
    const auto makeOrRemove = [&](int change) {
        const QString &path = stormLogs[change % 2];
        if (!QFile::remove(path))
            QFile(path).open(QIODevice::WriteOnly);
    };
    const auto appendLine = [&](int change) {
        QFile log(stormLogs[2]);
        if (log.open(QIODevice::Append))
            log.write(QStringLiteral("regel %1\r\n").arg(change).toLatin1());
    };
    const auto removeStormLogs = [&] {
        for (const QString &path : stormLogs)
            QFile::remove(path);
    };
    const double madeFloor = stormCpu(makeOrRemove);
    removeStormLogs();
    const double linesFloor = stormCpu(appendLine);
    removeStormLogs();

    ltkw::LogWatch watch;
    TFileListBox list;
    list.setWatch(&watch);
    list.setDirectory(QFile::encodeName(folder));
    QElapsedTimer timer;
    double same = 1e9;
    for (int i = 0; i < 5; ++i) {
        timer.start();
        list.follow();
        same = std::min(same, ms(timer));
    }
    const QString extra = folder + QStringLiteral("/extra.log");
    QFile(extra).open(QIODevice::WriteOnly);
    timer.start();
    list.follow();
    const double added = ms(timer);
    QFile::remove(extra);
    list.follow();
    const int listed = list.count();

    const double made = stormCpu(makeOrRemove);
    removeStormLogs();
    const double lines = stormCpu(appendLine);
    removeStormLogs();
    std::printf("follow %.2f %.2f %.1f %.1f %.1f %.1f %d\n", same, added, made, madeFloor, lines,
                linesFloor, listed);
    return 0;
}

// The CPU milliseconds each second that the process spends in its event loop for `ms`
// milliseconds, taken from the process's own CPU clock: what a poll costs lies far below the
// tick that getrusage counts in.
double idleCpu(int ms) {
    const auto cpuClockMs = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    const double before = cpuClockMs();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuClockMs() - before) * 1000.0 / ms;
}

// The list of a folder of 1,000 logs and one of them shown, followed with nothing changing:
// the CPU each second when the watch polls them, and when inotify watches them (its floor).
int poll(const QString &folder) {
    constexpr int kLogs = 1000;
    QDir().mkpath(folder);
    for (int i = 0; i < kLogs; ++i) {
        QFile log(folder + QStringLiteral("/log%1.log").arg(i, 4, 10, QLatin1Char('0')));
        if (!log.open(QIODevice::WriteOnly) || log.write("Speler 1: oefening 1 - goed\r\n") < 0)
            return 2;
    }
    const auto follow = [&](bool polled) {
        if (polled)
            qputenv("LTKW_POLL_LOGS", "1");
        else
            qunsetenv("LTKW_POLL_LOGS");
        ltkw::LogWatch watch;
        TFileListBox list;
        list.setWatch(&watch);
        list.setDirectory(QFile::encodeName(folder));
        watch.watchLog(QFile::encodeName(folder + QStringLiteral("/log0001.log")));
        if (watch.pollsFolder() != polled || watch.pollsLog() != polled || list.count() != kLogs) {
            std::fprintf(stderr, "the folder is not followed as asked\n");
            std::exit(1);
        }
        // Past the time tick of the logs just made: a poll within it takes the folder for
        // changed, as it must.
        idleCpu(static_cast<int>(ltkw::kCoarsestTimeTickNs / 1'000'000) + 500);
        return idleCpu(5000);
    };
    const double watched = follow(false);
    const double polled = follow(true);
    std::printf("poll %.3f %.3f %d\n", polled, watched, kLogs);
    return 0;
}

// One line added to the shown log's file while the memo shows its end, as the game adds one:
// the CPU the whole process spends from the write until the line is in the memo and painted.
// The file gets its old size back afterwards.
int followAppend(TLog1 &window, const QString &path) {
    QPlainTextEdit *m = memo(window);
    m->moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    const int blocks = m->document()->blockCount();
    QFile file(path);
    const qint64 size = file.size();
    if (!file.open(QIODevice::Append))
        return 2;
    const double before = cpuMs();
    file.write("Speler 7: oefening 1346000, woord letterkwast 9422000 - goed, score 3 van 10\r\n");
    file.flush();
    QElapsedTimer waited;
    waited.start();
    while (m->document()->blockCount() == blocks && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    m->viewport()->repaint();
    const double spent = cpuMs() - before;
    file.resize(size);
    if (m->document()->blockCount() == blocks) {
        std::fprintf(stderr, "the line did not show\n");
        return 1;
    }
    std::printf("append %.2f\n", spent);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    ltkw::Application app(argc, argv, QStringLiteral("LTKW_LOG"),
                          QStringLiteral("nl.letterkwast.Logboek"));
    if (argc != 3) {
        std::fprintf(
            stderr,
            "usage: %s load|first|plain|save|list|print|find|follow|poll|append|trash PATH\n",
            argv[0]);
        return 2;
    }
    const QString what = QString::fromLocal8Bit(argv[1]);
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();

    if (what == QLatin1String("follow"))
        return follow(path);
    if (what == QLatin1String("poll"))
        return poll(path);
    if (what == QLatin1String("trash")) {
        // The log into the trash as a delete files it (copied into the home trash where its own
        // file system has none), without the question.
        const Measured measured;
        const ltkw::TrashOutcome outcome = ltkw::trashLog(QFile::encodeName(path));
        measured.report("trash");
        return outcome.kind == ltkw::TrashOutcome::Kind::Trashed ? 0 : 1;
    }
    if (what == QLatin1String("plain")) {
        // The floor for a load: Qt alone, building the same kind of document as plainly as it
        // can be built (the file read whole, as Latin-1, 64 lines a paragraph, in one edit
        // block), then shown and painted. No examining, no decoding of our own, no marks.
        QPlainTextEdit editor;
        editor.resize(1280, 1024);
        QFont font = editor.font();
        font.setStyleStrategy(QFont::PreferNoShaping); // as the memo draws
        editor.setFont(font);
        editor.setLineWrapMode(QPlainTextEdit::WidgetWidth);
        editor.show();
        QCoreApplication::processEvents();
        const Measured measured;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        const QByteArray bytes = file.readAll();
        QTextDocument *document = editor.document();
        document->setUndoRedoEnabled(false);
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        constexpr int kLinesPerParagraph = 64;
        qsizetype from = 0;
        while (from < bytes.size()) {
            qsizetype end = from;
            for (int line = 0; line < kLinesPerParagraph && end >= 0; ++line)
                end = bytes.indexOf('\n', line == 0 ? from : end + 1);
            const qsizetype stop = end < 0 ? bytes.size() : end;
            QString text = QString::fromLatin1(bytes.constData() + from, stop - from);
            text.remove(QLatin1Char('\r'));
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            cursor.insertText(text);
            if (end >= 0)
                cursor.insertBlock();
            from = stop + 1;
        }
        cursor.endEditBlock();
        editor.viewport()->repaint();
        measured.report("plain");
        return 0;
    }
    if (what == QLatin1String("list")) {
        TFileListBox list;
        const Measured measured;
        list.setDirectory(QFile::encodeName(path));
        measured.report("list");
        std::printf("entries %d\n", list.count());
        return 0;
    }

    // The window expects its log folder under the working directory.
    const QString folder = QFileInfo(path).absolutePath();
    QDir::setCurrent(QFileInfo(folder).absolutePath());
    if (QFileInfo(folder).fileName() != QLatin1String("Logboek")) {
        std::fprintf(stderr, "the log must lie in a folder named Logboek\n");
        return 2;
    }
    TLog1 window;
    window.resize(1280, 1024);
    window.show();
    // As a user finds the window: painted, with the content panel's controls built after that.
    QElapsedTimer starting;
    starting.start();
    while (window.findChild<QPlainTextEdit *>(QStringLiteral("Memo1")) == nullptr) {
        if (starting.elapsed() > 30000) {
            std::fprintf(stderr, "the window built no memo within 30 s\n");
            return 2;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    std::optional<Measured> loading;
    const bool first = what == QLatin1String("first");
    if (what == QLatin1String("load") || first)
        loading.emplace();
    openLog(window, path);
    QCoreApplication::processEvents();
    memo(window)->viewport()->repaint();
    if (first) {
        loading->report("first");
        return 0;
    }
    // The rest comes in from the event loop, a slice a turn; a turn is as long as the window
    // leaves a key or the window manager waiting.
    double longestTurn = 0;
    while (window.loading()) { // the other figures start from a log that is all in
        QElapsedTimer turn;
        turn.start();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        longestTurn = std::max(longestTurn, ms(turn));
    }
    memo(window)->viewport()->repaint();
    if (loading) {
        loading->report("load");
        std::printf("longest-turn %.1f\n", longestTurn);
        return 0;
    }
    if (what == QLatin1String("save")) {
        const QString copy = path + QStringLiteral(".copy");
        // From the name given in the dialog, as a user waits after pressing its button.
        std::optional<Measured> saving;
        ltkw::setDialogRunner([&](QDialog &dialog) {
            static_cast<QFileDialog &>(dialog).selectFile(copy);
            saving.emplace();
            return int(QDialog::Accepted);
        });
        QMetaObject::invokeMethod(&window, "opnieuw_opslaanClick");
        if (!saving) {
            std::fprintf(stderr, "the save dialog did not run\n");
            return 1;
        }
        saving->report("save");
        QFile::remove(copy);
        return 0;
    }
    if (what == QLatin1String("find"))
        return find(window);
    if (what == QLatin1String("append"))
        return followAppend(window, path);
    if (what == QLatin1String("print")) {
        const Measured measured;
        QMetaObject::invokeMethod(&window, "afdrukkenClick");
        // The print runs as a job of the window, page by page from the event loop, to its end.
        if (ltkw::Job *job = window.job()) {
            QEventLoop untilEnded;
            QObject::connect(job, &ltkw::Job::ended, &untilEnded, &QEventLoop::quit);
            untilEnded.exec();
        }
        measured.report("print");
        return 0;
    }
    std::fprintf(stderr, "unknown measurement %s\n", argv[1]);
    return 2;
}
