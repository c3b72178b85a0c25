#include "platform/error_report.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace ltkw {

LtkwError::LtkwError(const QString &message)
    : std::runtime_error(message.toStdString()), message_(message) {}

QString withFullStop(const QString &text) {
    if (!text.isEmpty() && text.back() <= QLatin1Char('.'))
        return text;
    return text + QLatin1Char('.');
}

void reportError(const QString &text) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(),
                    withFullStop(text), QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    runDialog(box);
}

} // namespace ltkw
