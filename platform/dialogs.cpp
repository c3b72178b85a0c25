#include "platform/dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

namespace ltkw {
namespace {
DialogRunner &currentRunner() {
    static DialogRunner runner;
    return runner;
}
} // namespace

int runDialog(QDialog &dialog) {
    if (const auto &runner = currentRunner())
        return runner(dialog);
    return dialog.exec();
}

DialogRunner setDialogRunner(DialogRunner runner) {
    return std::exchange(currentRunner(), std::move(runner));
}

void startFileDialogAt(QFileDialog &dialog, const QString &path, bool isFile) {
    dialog.setDirectory(isFile ? QFileInfo(path).absolutePath() : path);
    // The name box is found by the name Qt's dialog gives it; without it, the dialog selects.
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (name != nullptr) {
        // Selected, so that a name typed straight away takes its place.
        name->setText(isFile ? path : QString());
        name->selectAll();
    } else if (isFile)
        dialog.selectFile(path);
}

void makeReadable(QFileDialog &dialog, QSize room) {
    constexpr QSize kReadable{760, 480};
    dialog.resize(dialog.sizeHint().expandedTo(kReadable).boundedTo(room));
    // The parts are found by the names Qt's dialog gives them; a dialog without them keeps
    // its own layout.
    auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
    auto *places = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    if (splitter != nullptr && places != nullptr && splitter->count() == 2) {
        const int placesWidth = places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                                places->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int total = std::max(splitter->width(), dialog.width());
        splitter->setSizes({placesWidth, std::max(total - placesWidth, 0)});
    }
    if (auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        header->setStretchLastSection(false);
    }
}

} // namespace ltkw
