// Whole-process start-up: starts PROGRAM in DIR again and again and measures, from just before
// the start, when the pixel at X,Y first shows the colour RRGGBB (the window is painted) and,
// with --game FILE, when FILE appears (the game was started).
// Usage: ltkw_startup_bench RUNS DIR X Y RRGGBB [--game FILE] -- PROGRAM
// Prints: "paint <median ms> <min ms>" and, with --game, "game <median ms> <min ms>".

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

void summary(const char *what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%s %.1f %.1f\n", what, ms[ms.size() / 2], ms.front());
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const int split = static_cast<int>(args.indexOf(QStringLiteral("--")));
    if (split < 5 || split + 1 >= args.size()) {
        std::fprintf(stderr,
                     "usage: ltkw_startup_bench RUNS DIR X Y RRGGBB [--game FILE] -- PROGRAM\n");
        return 2;
    }
    const int runs = args[0].toInt();
    const QString dir = args[1];
    const int x = args[2].toInt(), y = args[3].toInt();
    const QRgb want = args[4].toUInt(nullptr, 16);
    const QString game = split >= 7 && args[5] == QLatin1String("--game") ? args[6] : QString();
    const QString program = QFileInfo(args[split + 1]).absoluteFilePath();
    QScreen *screen = QGuiApplication::primaryScreen();

    std::vector<double> paint, started;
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
        process.start(program, {});
        double gameAt = -1;
        while (timer.elapsed() < 10000) {
            if (!game.isEmpty() && gameAt < 0 && QFile::exists(game))
                gameAt = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            if (pixelAt(screen, x, y) == want)
                break;
        }
        paint.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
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
    if (!game.isEmpty())
        summary("game", started);
    return 0;
}
