#pragma once

#include <QApplication>
#include <QTranslator>

namespace ltkw {

// The application object: anything an event handler lets escape is shown in the standard
// error report, and the program goes on. `desktopEntry` names the program's menu entry (its
// desktop file without .desktop), which docks and Wayland compositors match its windows with.
class Application : public QApplication {
  public:
    Application(int &argc, char **argv, const QString &title, const QString &desktopEntry);
    bool notify(QObject *receiver, QEvent *event) override;

  private:
    QTranslator translator_;
};

} // namespace ltkw
