#include "launcher/kwastrun.h"
#include "platform/application.h"

int main(int argc, char **argv) {
    // The splash must stand centred on the screen, and a Wayland client cannot place its own
    // window: where an X display is reachable (an X session, or XWayland on a Wayland one) the
    // launcher uses it, unless the user chose a Qt platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    ltkw::Application app(argc, argv, QStringLiteral("Letterkwast"),
                          QStringLiteral("nl.letterkwast.Letterkwast"));
    TForm1 splash;
    splash.show();
    return app.exec();
}
