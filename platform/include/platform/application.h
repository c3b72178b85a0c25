#pragma once

#include <QApplication>
#include <QTranslator>

namespace ltkw {

// The application object: anything an event handler lets escape is shown in the standard
// error report, and the program goes on. `desktopEntry` names the program's menu entry (its
// desktop file without .desktop), which docks and Wayland compositors match its windows with.
// It also sets up what pictures and image buttons rely on: their roles for screen readers, and
// right and middle releases routed to the image button under the pointer (context menus open on
// the right button's release); and it keeps the process away from the settings that Qt shares
// between all programs of a user.
class Application : public QApplication {
  public:
    Application(int &argc, char **argv, const QString &title, const QString &desktopEntry);
    ~Application() override;
    bool notify(QObject *receiver, QEvent *event) override;

  private:
    QTranslator translator_;
};

} // namespace ltkw
