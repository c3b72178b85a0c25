#include "logbook/file_list_box.h"

#include "platform/error_report.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cerrno>
#include <unistd.h>

TFileListBox::TFileListBox(QWidget *parent) : QListWidget(parent) {
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TFileListBox::setDirectory(const QByteArray &folder) {
    // Pointed at the folder even when it cannot be read now: a later re-read names it.
    directory_ = folder;
    if (::chdir(folder.constData()) != 0)
        throw ltkw::folderError(QStringLiteral("enter"), folder, errno);
    auto entries = ltkw::listLogs(folder);
    entries_ = std::move(entries);
    clear();
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries_.size()));
    for (const auto &entry : entries_)
        names.append(entry.shownName);
    addItems(names);
    if (count() > 0)
        item(0)->setSizeHint(QSize(item(0)->sizeHint().width(), 16));
    setCurrentRow(-1, QItemSelectionModel::Clear);
}

void TFileListBox::reread() { setDirectory(directory_); }

QByteArray TFileListBox::selectedPath() const {
    const auto selected = selectedItems();
    if (selected.isEmpty())
        return {};
    const auto row = static_cast<std::size_t>(this->row(selected.first()));
    if (row >= entries_.size())
        return {};
    QByteArray path = directory_;
    if (!path.endsWith('/'))
        path += '/';
    return path + entries_[row].name;
}

void TFileListBox::keyPressEvent(QKeyEvent *event) {
    // With nothing selected, the first move selects the entry under the cursor (the first one
    // when there is none), so that even a one-entry list opens from the keyboard.
    static constexpr int kMoves[] = {Qt::Key_Up,  Qt::Key_Down,   Qt::Key_Home,
                                     Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown};
    if (count() > 0 && selectedItems().isEmpty() &&
        std::find(std::begin(kMoves), std::end(kMoves), event->key()) != std::end(kMoves)) {
        setCurrentRow(std::max(currentRow(), 0), QItemSelectionModel::ClearAndSelect);
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TFileListBox::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        QListWidget::mousePressEvent(event);
    else
        event->accept();
}

void TFileListBox::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        QListWidget::mouseDoubleClickEvent(event);
    else
        event->accept();
}

void TFileListBox::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        QListWidget::mouseReleaseEvent(event);
    else
        event->accept();
}
