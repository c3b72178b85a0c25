#include "logbook/file_list_box.h"

#include "platform/error_report.h"

#include <QApplication>
#include <QDir>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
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

// A burst of notifications (a game making its logs, a folder copied in) costs one re-read: the
// first starts this wait, and those during it add nothing. A folder that keeps changing is
// re-read at most once in this long, so that a storm of changes in a large folder costs a
// re-read a second and each change still shows within a second.
constexpr int kFollowDelayMs = 100;
constexpr int kFollowSpacingMs = 900;
// More changes than this rebuild the list at once rather than one entry at a time.
constexpr std::size_t kMostSingleChanges = 64;
constexpr int kRowHeight = 16;

TFileListBox::TFileListBox(QWidget *parent)
    : QListWidget(parent), watcher_(new QFileSystemWatcher(this)), followTimer_(new QTimer(this)) {
    setItemDelegate(new NameDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    followTimer_->setSingleShot(true);
    followTimer_->setInterval(kFollowDelayMs);
    connect(followTimer_, &QTimer::timeout, this, &TFileListBox::follow);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (followTimer_->isActive())
            return;
        const qint64 sinceLast = sinceFollow_.isValid() ? sinceFollow_.elapsed() : kFollowSpacingMs;
        followTimer_->start(
            static_cast<int>(std::max<qint64>(kFollowDelayMs, kFollowSpacingMs - sinceLast)));
    });
}

void TFileListBox::setDirectory(const QByteArray &folder) {
    // Pointed at the folder even when it cannot be read now: a later re-read names it.
    directory_ = folder;
    if (::chdir(folder.constData()) != 0)
        throw ltkw::folderError(QStringLiteral("enter"), folder, errno);
    auto entries = ltkw::listLogs(folder);
    // Watched anew each time: a folder made again under the same name is another folder.
    if (!watcher_->directories().isEmpty())
        watcher_->removePaths(watcher_->directories());
    watcher_->addPath(QFile::decodeName(folder));
    rebuild(std::move(entries));
    setCurrentRow(-1, QItemSelectionModel::Clear);
}

void TFileListBox::rebuild(std::vector<ltkw::LogEntry> entries) {
    entries_ = std::move(entries);
    clear();
    QStringList names;
    names.reserve(static_cast<qsizetype>(entries_.size()));
    for (const auto &entry : entries_)
        names.append(entry.shownName);
    addItems(names);
    setRowHeight();
}

void TFileListBox::setRowHeight() {
    // Every row is as high as the first (uniform sizes), which is given the list's item height.
    if (count() > 0)
        item(0)->setSizeHint(QSize(item(0)->sizeHint().width(), kRowHeight));
}

void TFileListBox::follow() {
    followTimer_->stop();
    sinceFollow_.start();
    std::vector<ltkw::LogEntry> fresh;
    try {
        fresh = ltkw::listLogs(directory_);
    } catch (const ltkw::LtkwError &) {
        return; // gone or unreadable for now: the list stays as the user last saw it
    }
    const auto sameName = [](const ltkw::LogEntry &a, const ltkw::LogEntry &b) {
        return a.name == b.name;
    };
    if (std::equal(fresh.begin(), fresh.end(), entries_.begin(), entries_.end(), sameName))
        return;

    // The window opens a log when the selection changes; nothing here may open one.
    const QSignalBlocker quiet(this);
    const auto selected = selectedItems();
    const QByteArray selectedName =
        selected.isEmpty() ? QByteArray()
                           : entries_[static_cast<std::size_t>(row(selected.first()))].name;
    // Both lists are in the same order: walk them together, removing what went and inserting
    // what came, so the current entry and the scroll position stay with their names. Many
    // changes at once rebuild the list instead.
    std::size_t changes = 0;
    const auto walk = [&](auto removeAt, auto insertAt) {
        int row = 0;
        std::size_t i = 0;
        std::size_t j = 0;
        while (i < entries_.size() || j < fresh.size()) {
            if (i < entries_.size() && j < fresh.size() && entries_[i].name == fresh[j].name) {
                ++i, ++j, ++row;
            } else if (j == fresh.size() ||
                       (i < entries_.size() && ltkw::listedBefore(entries_[i], fresh[j]))) {
                removeAt(row);
                ++i;
            } else {
                insertAt(row, fresh[j]);
                ++j, ++row;
            }
        }
    };
    walk([&](int) { ++changes; }, [&](int, const ltkw::LogEntry &) { ++changes; });
    if (changes > kMostSingleChanges) {
        const int scrolled = verticalScrollBar()->value();
        rebuild(std::move(fresh));
        verticalScrollBar()->setValue(scrolled);
    } else {
        walk([&](int row) { delete takeItem(row); },
             [&](int row, const ltkw::LogEntry &entry) {
                 auto *item = new QListWidgetItem(entry.shownName);
                 item->setSizeHint(QSize(-1, kRowHeight));
                 insertItem(row, item);
             });
        entries_ = std::move(fresh);
    }
    // The selected name stays selected; a selected log that went leaves nothing selected
    // (Qt would select its neighbour, a log that is not the one shown).
    const auto stays = std::find_if(entries_.begin(), entries_.end(), [&](const ltkw::LogEntry &e) {
        return e.name == selectedName;
    });
    if (selectedName.isEmpty() || stays == entries_.end())
        clearSelection();
    else
        selectionModel()->select(model()->index(static_cast<int>(stays - entries_.begin()), 0),
                                 QItemSelectionModel::ClearAndSelect);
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
