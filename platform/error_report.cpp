/*
 * Carries an error's text as an exception, and shows a report text in an application-modal
 * critical box. The box goes through runDialog, so a runner set with setDialogRunner takes the
 * place of exec.
 */
#include "platform/error_report.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>

namespace ltkw {

// The base class holds the text as UTF-8 for what(); message_ keeps the QString itself.
LtkwError::LtkwError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString withFullStop(const QString &text) {
    if (!text.isEmpty() && text.back() <= QLatin1Char('.'))
        return text;
    return text + QLatin1Char('.');
}

namespace {

// The report box: Ctrl+C copies its message, so that it can be passed on as it stands.
class ReportBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void keyPressEvent(QKeyEvent *event) override {
        if (event->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(text());
            return;
        }
        // Other keys must reach the base class, or Escape would no longer close the box.
        QMessageBox::keyPressEvent(event);
    }
};

} // namespace

void reportError(const QString &text) {
    ReportBox box(QMessageBox::Critical, QApplication::applicationName(), withFullStop(text),
                  QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    runDialog(box);
}

} // namespace ltkw
