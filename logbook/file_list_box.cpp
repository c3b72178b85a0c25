#include "logbook/file_list_box.h"

#include "platform/error_report.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <cerrno>
#include <unistd.h>

namespace {

// One plain name a line, drawn 2 pixels from the list's left edge, over the style's own item
// background (so selection and focus look native).
class NameDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem panel = option;
        initStyleOption(&panel, index);
        panel.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &panel, painter, widget);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        painter->save();
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect.adjusted(kTextLeft, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

  private:
    static constexpr int kTextLeft = 2;
};

} // namespace

TFileListBox::TFileListBox(QWidget *parent) : QListWidget(parent) {
    setItemDelegate(new NameDelegate(this));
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
