#include "platform/application.h"

#include "platform/error_report.h"

#include <QLibraryInfo>
#include <QLocale>

namespace ltkw {

Application::Application(int &argc, char **argv, const QString &title,
                         const QString &desktopEntry)
    : QApplication(argc, argv) {
    // The title is the application's name only: as a display name Qt would append it to every
    // window caption. It is also the class of the windows' WM_CLASS, which the menu entry's
    // StartupWMClass names.
    setApplicationName(title);
    setDesktopFileName(desktopEntry); // the Wayland app id
    // Qt's own dialog texts (Yes, No, Cancel...) in the user's language.
    if (translator_.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&translator_);
}

bool Application::notify(QObject *receiver, QEvent *event) {
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace ltkw
