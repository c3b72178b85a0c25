#include "platform/application.h"

#include "platform/error_report.h"

namespace ltkw {

Application::Application(int &argc, char **argv, const QString &title) : QApplication(argc, argv) {
    setApplicationName(title);
    setApplicationDisplayName(title);
}

bool Application::notify(QObject *receiver, QEvent *event) {
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace ltkw
