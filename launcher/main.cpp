#include "launcher/kwastrun.h"
#include "launcher/one_launcher.h"
#include "platform/application.h"
#include "platform/logging.h"

#include <cstdio>

using namespace std::chrono_literals;

int main(int argc, char **argv) {
    // The splash must stand centred on the screen, and a Wayland client cannot place its own
    // window: where an X display is reachable (an X session, or XWayland on a Wayland one) the
    // launcher uses it, and a Wayland display where it is not, unless the user chose a Qt
    // platform. The choice is the launcher's alone: the game gets the environment as it was.
    const bool choosePlatform =
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY");
    if (choosePlatform)
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    ltkw::Application app(argc, argv, QStringLiteral("Letterkwast"),
                          QStringLiteral("nl.letterkwast.Letterkwast"));
    if (choosePlatform)
        qunsetenv("QT_QPA_PLATFORM");
    // Pupils double-click: a second start shows the running splash instead of a second game.
    const QString runtime = runtimeFolder();
    qCDebug(ltkw::logLaunch) << "the launcher's lock lies in" << runtime;
    if (runtime.isEmpty())
        std::fprintf(stderr, "Letterkwast: no folder of this user's own for the launcher's lock "
                             "(XDG_RUNTIME_DIR, the temporary folder and the cache are taken or "
                             "cannot be written): a second start will start a second game\n");
    const QString platform = QGuiApplication::platformName();
    OneLauncher one(runtime.isEmpty()
                        ? QString()
                        : launcherAddress(runtime, platform, currentDisplay(platform)),
                    10s);
    if (one.start() == OneLauncher::Start::Told)
        return 0;
    if (one.start() == OneLauncher::Start::Silent) {
        // A child double-clicking again should not meet silence; a second game is no answer.
        if (one.holder() > 0)
            std::fprintf(stderr,
                         "Letterkwast is already running but does not answer (process %lld)\n",
                         static_cast<long long>(one.holder()));
        else
            std::fprintf(stderr, "Letterkwast is already running but does not answer\n");
        return 1;
    }
    TForm1 splash;
    QObject::connect(&one, &OneLauncher::anotherStarted, &splash, &TForm1::bringToFront);
    splash.show();
    return app.exec();
}
