#include "launcher/kwastrun.h"
#include "platform/application.h"

int main(int argc, char **argv) {
    ltkw::Application app(argc, argv, QStringLiteral("Letterkwast"));
    TForm1 splash;
    splash.show();
    return app.exec();
}
