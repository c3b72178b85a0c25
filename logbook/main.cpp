#include "logbook/LTKW_Res.h"
#include "platform/application.h"

#include <QScreen>

int main(int argc, char **argv) {
    ltkw::Application app(argc, argv, QStringLiteral("LTKW_LOG"),
                          QStringLiteral("nl.letterkwast.Logboek"));
    TLog1 window;
    // Without a window manager nothing would maximise the window: give it the screen's
    // working area first, which a window manager then maximises over. A window manager keeps
    // it as the restored geometry, too large with the frame: the window fits it when restored.
    if (const QScreen *screen = window.screen())
        window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    return app.exec();
}
