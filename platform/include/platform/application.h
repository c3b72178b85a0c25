#pragma once

#include <QApplication>
#include <QTranslator>

namespace ltkw {

// The application object: anything an event handler lets escape is shown in the standard
// error report, and the program goes on.
class Application : public QApplication {
  public:
    Application(int &argc, char **argv, const QString &title);
    bool notify(QObject *receiver, QEvent *event) override;

  private:
    QTranslator translator_;
};

} // namespace ltkw
