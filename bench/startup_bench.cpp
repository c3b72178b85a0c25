// Whole-process start-up: starts PROGRAM in DIR again and again and measures, from just before
// the start, when the pixel at X,Y first shows the colour RRGGBB (the window is painted) and,
// with --game FILE, when FILE appears (the game was started).
// Usage: ltkw_startup_bench RUNS DIR X Y RRGGBB [--game FILE] -- PROGRAM [ARGUMENT...]
// Prints: "paint <median ms> <min ms> <median CPU ms>", the CPU being what the program's
// process had spent when its window showed painted, and, with --game,
// "game <median ms> <min ms>".

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QRgb pixelAt(QScreen *screen, int x, int y) {
    return screen->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0) & 0xFFFFFFu;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void summary(const char *what, const std::vector<double> &ms) {
    std::printf("%s %.1f %.1f", what, median(ms), *std::min_element(ms.begin(), ms.end()));
}

// Milliseconds on a CPU of every thread of the process so far, from the scheduler's own count.
double cpuMs(qint64 pid) {
    double ns = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            ns += stat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const int split = static_cast<int>(args.indexOf(QStringLiteral("--")));
    if (split < 5 || split + 1 >= args.size()) {
        std::fprintf(stderr,
                     "usage: ltkw_startup_bench RUNS DIR X Y RRGGBB [--game FILE] -- PROGRAM "
                     "[ARGUMENT...]\n");
        return 2;
    }
    const int runs = args[0].toInt();
    const QString dir = args[1];
    const int x = args[2].toInt(), y = args[3].toInt();
    const QRgb want = args[4].toUInt(nullptr, 16);
    const QString game = split >= 7 && args[5] == QLatin1String("--game") ? args[6] : QString();
    const QString program = QFileInfo(args[split + 1]).absoluteFilePath();
    const QStringList programArguments = args.mid(split + 2);
    QScreen *screen = QGuiApplication::primaryScreen();

    std::vector<double> paint, started, cpu;
    for (int run = 0; run < runs; ++run) {
        if (!game.isEmpty())
            QFile::remove(game);
        while (pixelAt(screen, x, y) == want)
            QThread::msleep(20); // the last run's window is still going away
        QProcess process;
        process.setWorkingDirectory(dir);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer timer;
        timer.start();
        process.start(program, programArguments);
        double gameAt = -1;
        while (timer.elapsed() < 10000) {
            if (!game.isEmpty() && gameAt < 0 && QFile::exists(game))
                gameAt = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            if (pixelAt(screen, x, y) == want)
                break;
        }
        paint.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs(process.processId()));
        while (!game.isEmpty() && gameAt < 0 && timer.elapsed() < 10000) {
            if (QFile::exists(game))
                gameAt = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        }
        if (!game.isEmpty())
            started.push_back(gameAt);
        process.kill();
        process.waitForFinished();
    }
    summary("paint", paint);
    std::printf(" %.1f\n", median(cpu));
    if (!game.isEmpty()) {
        summary("game", started);
        std::printf("\n");
    }
    return 0;
}
