#include "platform/dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QSplitter>
#include <QTimer>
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

namespace {

// Widens the dialog by what the name column lacks to show its longest name whole, within `room`.
void fitNames(QFileDialog &dialog, QTreeView &details, QSize room) {
    if (!details.isVisible())
        return; // the names shown as a list, which wraps them into columns of their own
    const int needed = static_cast<QAbstractItemView &>(details).sizeHintForColumn(0);
    const int lacking = needed - details.header()->sectionSize(0);
    const int width = std::min(dialog.width() + lacking, room.width());
    if (lacking <= 0 || width <= dialog.width())
        return;
    const int grown = width - dialog.width();
    const QRect frame = dialog.frameGeometry();
    dialog.resize(width, dialog.height());
    dialog.move(std::max(frame.left() - grown / 2, 0), frame.top());
}

} // namespace

void makeReadable(QFileDialog &dialog, QSize room) {
    // Readable at the usual fonts of 10 pt and less; a larger font needs room in proportion, so
    // that the names keep theirs beside the sizes, types and dates (a teacher who chose 16 pt to
    // read saw every name cut short).
    constexpr QSize kReadable{760, 480};
    QFont usual = dialog.font();
    usual.setPointSizeF(10);
    const double scale =
        std::max(1.0, static_cast<double>(dialog.fontMetrics().height()) /
                          static_cast<double>(std::max(QFontMetrics(usual).height(), 1)));
    const QSize readable(static_cast<int>(kReadable.width() * scale),
                         static_cast<int>(kReadable.height() * scale));
    dialog.resize(dialog.sizeHint().expandedTo(readable).boundedTo(room));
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
        // Once a folder is read, the dialog grows until its longest name reads in full, as far
        // as the room allows, and keeps its centre.
        if (auto *model = qobject_cast<QFileSystemModel *>(details->model()))
            QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog,
                             [&dialog, details, room] {
                                 // The columns are laid out for the new names first.
                                 QTimer::singleShot(0, &dialog, [&dialog, details, room] {
                                     fitNames(dialog, *details, room);
                                 });
                             });
    }
}

} // namespace ltkw
