#include "logbook/file_list_box.h"

#include "logbook/log_watch.h"
#include "platform/error_report.h"
#include "platform/logging.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <string_view>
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

    // Rows of the list's item height, whatever the font's.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }

    static constexpr int kRowHeight = 16;

    // A name cut off at the list's right edge shows whole as its tooltip.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
        if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip ||
            !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString name = index.data(Qt::DisplayRole).toString();
        const int shown =
            std::min(option.rect.right() + 1, view->viewport()->width()) - option.rect.left();
        if (QFontMetrics(option.font).horizontalAdvance(name) > shown - kTextLeft)
            QToolTip::showText(event->globalPos(), name, view->viewport(), option.rect);
        else
            QToolTip::hideText();
        return true;
    }

  private:
    static constexpr int kTextLeft = 2;
};

} // namespace

// A burst of notifications (a game making its logs, a folder copied in) costs one re-read: the
// first starts this wait, and those during it add nothing. A storm that goes on gets one re-read
// every kFollowEveryMs at most, so a change still shows within a second while every re-read,
// which reads all the folder's names, is paid twice a second rather than at every change.
constexpr int kFollowDelayMs = 100;
constexpr qint64 kFollowEveryMs = 500;
// More changes than this rebuild the list at once rather than one entry at a time.
constexpr std::size_t kMostSingleChanges = 64;

TFileListBox::TFileListBox(QWidget *parent) : QListWidget(parent), followTimer_(new QTimer(this)) {
    setItemDelegate(new NameDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    followTimer_->setSingleShot(true);
    followTimer_->setInterval(kFollowDelayMs);
    connect(followTimer_, &QTimer::timeout, this, &TFileListBox::follow);
    connect(this, &QListWidget::itemSelectionChanged, this, &TFileListBox::selectionMoved);
    connect(this, &QListWidget::clicked, this, &TFileListBox::entryClicked);
}

void TFileListBox::selectionMoved() {
    ++selectionChanges_;
    const QList<QListWidgetItem *> selected = selectedItems();
    // A selection made without the cursor (a screen reader's toggle) takes the cursor along, so
    // that Enter opens the entry shown selected.
    if (selected.size() == 1 && currentItem() != selected.front())
        selectionModel()->setCurrentIndex(indexFromItem(selected.front()),
                                          QItemSelectionModel::NoUpdate);
    if (!selected.isEmpty())
        emit entryChosen();
}

void TFileListBox::entryClicked() {
    // A click that changed nothing chooses the selected entry again.
    if (selectionChanges_ == selectionChangesAtPress_ && !selectedItems().isEmpty())
        emit entryChosen();
}

bool TFileListBox::viewportEvent(QEvent *event) {
    // Any button's press starts a click anew; a double click's second press is no press here.
    if (event->type() == QEvent::MouseButtonPress)
        selectionChangesAtPress_ = selectionChanges_;
    return QListWidget::viewportEvent(event);
}

void TFileListBox::setWatch(ltkw::LogWatch *watch) {
    if (watch_ != nullptr)
        disconnect(watch_, nullptr, this, nullptr);
    watch_ = watch;
    if (watch_ == nullptr)
        return;
    connect(watch_, &ltkw::LogWatch::folderChanged, this, &TFileListBox::scheduleFollow);
    if (!directory_.isEmpty())
        watch_->watchFolder(directory_);
}

void TFileListBox::scheduleFollow() {
    if (followTimer_->isActive())
        return;
    const qint64 since = lastFollow_.isValid() ? lastFollow_.elapsed() : kFollowEveryMs;
    followTimer_->start(static_cast<int>(std::max<qint64>(kFollowDelayMs, kFollowEveryMs - since)));
}

void TFileListBox::setDirectory(const QByteArray &folder) {
    // Pointed at the folder even when it cannot be read now: a later re-read names it.
    directory_ = folder;
    if (::chdir(folder.constData()) != 0)
        throw ltkw::folderError(ltkw::Failure::Doing::EnteringFolder, folder, errno);
    auto entries = ltkw::listLogs(folder);
    // Watched anew each time: a folder made again under the same name is another folder.
    if (watch_ != nullptr)
        watch_->watchFolder(folder);
    foundIn_.clear();
    foundIn_.reserve(entries.size());
    for (const auto &entry : entries)
        foundIn_.emplace(entry.name.toStdString(), passes_);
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
}

void TFileListBox::follow() {
    followTimer_->stop();
    lastFollow_.start();
    const quint64 pass = ++passes_;
    std::vector<QByteArray> added;
    std::size_t kept = 0;
    try {
        ltkw::forEachLogName(directory_, [&](std::string_view name) {
            const auto size = static_cast<qsizetype>(name.size());
            const auto known = foundIn_.find(name);
            if (known == foundIn_.end()) {
                added.emplace_back(name.data(), size);
            } else if (known->second != pass) {
                known->second = pass;
                ++kept;
            }
        });
    } catch (const ltkw::LtkwError &e) {
        // Gone or unreadable for now: the list stays as the user last saw it.
        qCDebug(ltkw::logWatch) << "the list is kept as it was:" << e.message();
        return;
    }
    if (added.empty() && kept == foundIn_.size())
        return;

    // Only the names that came or went are decoded and placed; the rest keep their rows.
    std::vector<ltkw::LogEntry> gone;
    if (kept < foundIn_.size()) {
        for (const auto &[name, foundLast] : foundIn_)
            if (foundLast != pass) {
                const QByteArray raw = QByteArray::fromStdString(name);
                gone.push_back({raw, ltkw::displayPath(raw)});
            }
        for (const auto &entry : gone)
            foundIn_.erase(entry.name.toStdString());
    }
    std::vector<ltkw::LogEntry> came;
    came.reserve(added.size());
    for (const QByteArray &name : added)
        // A folder read while it changes may name a file twice.
        if (foundIn_.emplace(name.toStdString(), pass).second)
            came.push_back({name, ltkw::displayPath(name)});
    std::sort(came.begin(), came.end(), ltkw::listedBefore);
    change(gone, std::move(came));
}

std::size_t TFileListBox::rowOf(const ltkw::LogEntry &entry) const {
    return static_cast<std::size_t>(
        std::lower_bound(entries_.begin(), entries_.end(), entry, ltkw::listedBefore) -
        entries_.begin());
}

void TFileListBox::change(const std::vector<ltkw::LogEntry> &gone,
                          std::vector<ltkw::LogEntry> came) {
    // The window opens a log when the selection changes; nothing here may open one.
    const QSignalBlocker quiet(this);
    const auto selected = selectedItems();
    const std::optional<ltkw::LogEntry> selectedEntry =
        selected.isEmpty()
            ? std::nullopt
            : std::optional(entries_[static_cast<std::size_t>(row(selected.first()))]);
    // The scroll position stays with the names shown: the shown name where it is on screen, or
    // else the top one.
    std::optional<ltkw::LogEntry> anchor;
    int anchorTop = 0;
    if (!entries_.empty()) {
        const QRect view = viewport()->rect();
        int at = selected.isEmpty() ? -1 : row(selected.first());
        if (at < 0 || !view.intersects(visualItemRect(item(at))))
            at = indexAt(QPoint(0, 0)).row();
        if (at >= 0) {
            anchor = entries_[static_cast<std::size_t>(at)];
            anchorTop = visualItemRect(item(at)).top();
        }
    }
    if (gone.size() + came.size() > kMostSingleChanges) {
        std::vector<ltkw::LogEntry> fresh;
        fresh.reserve(entries_.size() - gone.size() + came.size());
        std::merge(entries_.begin(), entries_.end(), came.begin(), came.end(),
                   std::back_inserter(fresh), ltkw::listedBefore);
        std::erase_if(fresh, [&](const ltkw::LogEntry &e) {
            return !foundIn_.contains(
                std::string_view(e.name.constData(), static_cast<std::size_t>(e.name.size())));
        });
        rebuild(std::move(fresh));
    } else {
        for (const auto &entry : gone) {
            const std::size_t at = rowOf(entry);
            if (at < entries_.size() && entries_[at].name == entry.name) {
                delete takeItem(static_cast<int>(at));
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
            }
        }
        for (auto &entry : came) {
            const std::size_t at = rowOf(entry);
            insertItem(static_cast<int>(at), entry.shownName);
            entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
        }
    }
    // The selected name stays selected; a selected log that went leaves nothing selected
    // (Qt would select its neighbour, a log that is not the one shown).
    // It is also the current row, so that the arrow keys go on from the log shown.
    const std::size_t stays = selectedEntry ? rowOf(*selectedEntry) : entries_.size();
    if (stays < entries_.size() && entries_[stays].name == selectedEntry->name)
        selectionModel()->setCurrentIndex(model()->index(static_cast<int>(stays), 0),
                                          QItemSelectionModel::ClearAndSelect);
    else
        clearSelection();
    if (anchor && !entries_.empty()) {
        const int at = static_cast<int>(std::min(rowOf(*anchor), entries_.size() - 1));
        const int moved = visualItemRect(item(at)).top() - anchorTop;
        const int step = verticalScrollMode() == QAbstractItemView::ScrollPerItem
                             ? std::max(1, visualItemRect(item(at)).height())
                             : 1;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + moved / step);
    }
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
    // Enter opens the current entry, as a double click opens a file in any file list; the
    // selected one again, as a click on it does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
        if (currentItem()->isSelected())
            emit entryChosen();
        else
            setCurrentRow(currentRow(), QItemSelectionModel::ClearAndSelect);
        return;
    }
    // With nothing selected, the first move selects the entry under the cursor (the first one
    // when there is none), so that even a one-entry list opens from the keyboard; End and Home
    // go to the last and the first entry, as in a native list box.
    static constexpr int kMoves[] = {Qt::Key_Up,  Qt::Key_Down,   Qt::Key_Home,
                                     Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown};
    if (count() > 0 && selectedItems().isEmpty() &&
        std::find(std::begin(kMoves), std::end(kMoves), event->key()) != std::end(kMoves)) {
        const int row = event->key() == Qt::Key_End    ? count() - 1
                        : event->key() == Qt::Key_Home ? 0
                                                       : std::max(currentRow(), 0);
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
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
