#include "logbook/save_dialog.h"

#include "logbook/failure_text.h"
#include "logbook/log_files.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace ltkw {

SaveDialog::SaveDialog(QWidget *parent, const QString &caption, const QString &folder)
    : QFileDialog(parent, caption, folder) {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Qt's own question looks through links in user space, also another user's: this dialog
    // asks itself.
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
               QFileDialog::DontConfirmOverwrite);
}

void SaveDialog::accept() {
    const QStringList chosen = selectedFiles();
    // A folder's name opens the folder, as Qt's dialog does.
    if (chosen.size() != 1 || QFileInfo(chosen.first()).isDir()) {
        QFileDialog::accept();
        return;
    }
    const QString path = chosen.first();
    const SaveTarget target = saveTarget(path);
    if (target.refusal) {
        reportError(failureText(*target.refusal));
        return; // another name can be chosen
    }
    if (target.exists) {
        // Qt's own words, in the user's language where Qt has it.
        const QString question =
            QCoreApplication::translate("QFileDialog",
                                        "%1 already exists.\nDo you want to replace it?")
                .arg(QFileInfo(path).fileName());
        QMessageBox box(QMessageBox::Warning, windowTitle(), question,
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        if (runDialog(box) != QMessageBox::Yes)
            return;
    }
    QFileDialog::accept();
}

} // namespace ltkw
