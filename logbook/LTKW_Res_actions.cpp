// The log book window's actions on the shown log: saving it again under a new name, deleting
// it into the trash after a confirmation, printing it on the default printer.

#include "logbook/LTKW_Res.h"

#include "core/printlayout.h"
#include "logbook/file_list_box.h"
#include "logbook/log_files.h"
#include "logbook/memo.h"
#include "logbook/save_dialog.h"
#include "logbook/shown_log.h"
#include "logbook/trash_job.h"
#include "platform/dialogs.h"
#include "platform/placement.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>

#include <utility>

QFileDialog &TLog1::saveDialog() {
    // Building a file dialog takes a good part of the window's start-up, so it waits for the
    // first save; from then on it keeps the name chosen last.
    if (SaveDialog1 != nullptr)
        return *SaveDialog1;
    // The first dialog opens in the current folder (the log folder) with an empty name box:
    // ltkw::Application keeps it from what other programs' dialogs left in Qt's shared settings.
    saveStartFolder_ = QDir::currentPath();
    SaveDialog1 = new ltkw::SaveDialog(this, QStringLiteral("Opnieuw opslaan"), saveStartFolder_);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    // Replacing an existing file asks first (the dialog asks): one mistyped name would lose
    // another log.
    SaveDialog1->setNameFilter(QStringLiteral("logboekbestand (.log) (*.log)"));
    SaveDialog1->setWindowModality(Qt::ApplicationModal);
    if (const QScreen *s = screen())
        ltkw::makeReadable(*SaveDialog1, s->availableGeometry().size());
    return *SaveDialog1;
}

void TLog1::opnieuw_opslaanClick() {
    if (!finishLoad() || !Memo1->holdsText())
        return;
    QFileDialog &dialog = saveDialog();
    if (const QScreen *s = screen())
        ltkw::placeFrameOnScreen(dialog, s->geometry(), 3);
    // It opens on the path chosen last, in that path's folder (the first time in the log
    // folder with an empty name): what a cancelled dialog was given is not kept.
    ltkw::startFileDialogAt(dialog, lastSavedPath_.isEmpty() ? saveStartFolder_ : lastSavedPath_,
                            !lastSavedPath_.isEmpty());
    if (ltkw::runDialog(dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    // The game may have written the log anew while the dialog was open: what the memo shows
    // then comes in again, and is saved whole.
    if (chosen.isEmpty() || !finishLoad())
        return;
    lastSavedPath_ = chosen.first();
    ltkw::SafeWriter file(chosen.first());
    Memo1->encode([&](std::string_view piece) { file.write(piece); });
    file.commit();
}

bool TLog1::askToDelete(const QString &question) {
    // Each question: a warning, "Nee" unless the user says otherwise, for the whole program.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Verwijderen van gegevens"), question,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return ltkw::runDialog(box) == QMessageBox::Yes;
}

void TLog1::runJob(ltkw::Job *job, std::function<void()> finished) {
    job_ = job;
    connect(job, &ltkw::Job::ended, this, [this, job, finished = std::move(finished)] {
        job_ = nullptr;
        job->deleteLater();
        updateCommands();
        if (std::exchange(quitAfterJob_, false)) {
            QCoreApplication::quit();
            return;
        }
        if (std::exchange(closeAfterJob_, false)) {
            close();
            return;
        }
        ltkw::guarded(finished);
    });
    updateCommands();
}

void TLog1::verwijderenClick() {
    if (busy() || !finishLoad() || !Memo1->holdsText())
        return;
    if (!askToDelete(
            QStringLiteral("Weet u zeker dat u deze logboekgegevens van wilt verwijderen?")))
        return;
    // Off the window's thread: a large log copied into the home trash takes seconds. Meanwhile
    // the window is busy: no command runs, on this log or another.
    const QByteArray path = shownLog_->path();
    const TrashWork work = trashWork_ ? trashWork_ : TrashWork(&ltkw::trashLog);
    auto *job = new ltkw::TrashJob(
        [work, path](const ltkw::trash::CopyProgress &progress) { return work(path, progress); },
        this);
    runJob(job, [this, job, path] { trashEnded(path, job->outcome()); });
    job->start();
}

void TLog1::trashEnded(const QByteArray &path, const ltkw::TrashOutcome &trashed) {
    if (trashed.kind == ltkw::TrashOutcome::Kind::Cancelled) {
        if (!trashed.reason.isEmpty())
            throw ltkw::LtkwError(trashed.reason);
        return;
    }
    if (trashed.kind == ltkw::TrashOutcome::Kind::NoTrash) {
        // Deleted for good only when the user, told that no trash can take it, says so again.
        if (!askToDelete(ltkw::deleteForGoodQuestion(trashed.reason)))
            return;
        ltkw::deleteLog(path);
    }
    shownLog_->close();
    nameMemo();
    FileListBox1->reread();
}

void TLog1::afdrukkenClick() {
    if (busy() || !finishLoad() || !Memo1->holdsText())
        return;
    // The lines as they are now: nothing done while the job spools changes what prints.
    const QStringList lines = ltkw::memoLines(*Memo1);
    const QString header =
        QString::fromUtf8(ltkw::print::kHeaderPrefix.data(),
                          static_cast<qsizetype>(ltkw::print::kHeaderPrefix.size())) +
        ltkw::displayPath(shownLog_->path());
    auto *job = new ltkw::PrintJob(printer_, font().family(), header, lines, this);
    runJob(job, [] {});
    job->start();
}
