#include "logbook/find_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <climits>

namespace ltkw {
namespace {

// A slice of a long scan stays well within a frame, with room left in the same turn of the event
// loop for marking the matches on screen and for painting, even on a busy machine.
constexpr qint64 kSliceMs = 4;
constexpr int kBarHeight = 30;
constexpr QColor kMarkColour{255, 235, 110};

} // namespace

FindBar::FindBar(QPlainTextEdit *memo, QWidget *parent)
    : QFrame(parent), memo_(memo), document_(memo->document()), edit_(new QLineEdit(this)),
      count_(new QLabel(this)), wrap_(new QLabel(this)), stepTimer_(new QTimer(this)),
      markTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("FindBar"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    // Over the memo's bottom edge, above the action buttons, which stay in reach.
    const QRect m = memo->geometry();
    setGeometry(m.left(), m.bottom() + 1 - kBarHeight, m.width(), kBarHeight);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);
    edit_->setObjectName(QStringLiteral("Zoeken"));
    edit_->setPlaceholderText(QStringLiteral("Zoeken"));
    edit_->setAccessibleName(QStringLiteral("Zoeken"));
    // Reached by Ctrl+F or a click only: Tab keeps going between the list and the memo.
    edit_->setFocusPolicy(Qt::ClickFocus);
    edit_->installEventFilter(this);
    row->addWidget(edit_, 1);
    const auto button = [this, row](const QString &text, const char *name, void (FindBar::*act)()) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setAccessibleName(text);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, act);
        row->addWidget(b);
    };
    button(QStringLiteral("vorige"), "vorige", &FindBar::previous);
    button(QStringLiteral("volgende"), "volgende", &FindBar::next);
    count_->setObjectName(QStringLiteral("count"));
    wrap_->setObjectName(QStringLiteral("wrap"));
    row->addWidget(count_);
    row->addWidget(wrap_);
    button(QStringLiteral("\u00d7"), "sluiten", &FindBar::close);
    findChild<QToolButton *>(QStringLiteral("sluiten"))
        ->setAccessibleName(QStringLiteral("sluiten"));

    stepTimer_->setSingleShot(true);
    stepTimer_->setInterval(0);
    connect(stepTimer_, &QTimer::timeout, this, &FindBar::step);
    markTimer_->setSingleShot(true);
    markTimer_->setInterval(0);
    connect(markTimer_, &QTimer::timeout, this, &FindBar::markVisible);
    connect(edit_, &QLineEdit::textEdited, this, &FindBar::search);
    connect(memo->verticalScrollBar(), &QScrollBar::valueChanged, markTimer_,
            qOverload<>(&QTimer::start));
    connect(memo, &QPlainTextEdit::textChanged, this, &FindBar::memoChanged);
    hide();
}

void FindBar::open() {
    if (!isOpen()) {
        followDocument();
        anchor_ = memo_->textCursor().selectionStart();
        show();
        raise();
        if (!edit_->text().isEmpty())
            search(edit_->text());
    }
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

void FindBar::close() {
    hide();
    seeking_ = counting_ = false;
    stepTimer_->stop();
    memo_->setExtraSelections({});
    memo_->setFocus(Qt::OtherFocusReason);
}

void FindBar::search(const QString &text) {
    if (edit_->text() != text)
        edit_->setText(text);
    followDocument();
    finder_.setNeedle(text);
    wrap_->clear();
    startCount();
    if (finder_.empty()) {
        seeking_ = false;
        markTimer_->start();
        emit searched();
        return;
    }
    restart(Direction::Forward, anchor_);
}

void FindBar::next() {
    if (!isOpen())
        open();
    if (!finder_.empty())
        restart(Direction::Forward, memo_->textCursor().selectionEnd());
}

void FindBar::previous() {
    if (!isOpen())
        open();
    if (!finder_.empty())
        restart(Direction::Backward, memo_->textCursor().selectionStart() - 1);
}

QString FindBar::countText() const { return count_->text(); }
QString FindBar::wrapText() const { return wrap_->text(); }
bool FindBar::busy() const { return seeking_ || counting_; }

bool FindBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers().testFlag(Qt::ShiftModifier))
                previous();
            else
                next();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void FindBar::restart(Direction direction, int from) {
    followDocument();
    const int last = std::max(0, document_->characterCount() - 1);
    const QTextBlock block = document_->findBlock(std::clamp(from, 0, last));
    seek_ = {direction, block, block, from - block.position(), false};
    seeking_ = true;
    // The first slice of the seek at once, as most matches are near; counting waits for the next
    // turn, so the key that started it is answered within one slice.
    QElapsedTimer clock;
    clock.start();
    (void)seekSlice(clock);
    if (seeking_ || counting_)
        stepTimer_->start();
}

void FindBar::step() {
    followDocument();
    QElapsedTimer clock;
    clock.start();
    if (seeking_ && !seekSlice(clock)) {
        stepTimer_->start();
        return;
    }
    if (counting_ && clock.elapsed() < kSliceMs)
        (void)countSlice(clock);
    if (seeking_ || counting_)
        stepTimer_->start();
}

bool FindBar::seekSlice(const QElapsedTimer &clock) {
    const bool forward = seek_.direction == Direction::Forward;
    for (;;) {
        const int at = forward ? finder_.indexIn(seek_.block, seek_.from)
                               : finder_.lastIndexIn(seek_.block, seek_.from);
        if (at >= 0) {
            select(seek_.block.position() + at, seek_.wrapped);
            return true;
        }
        if (seek_.wrapped && seek_.block == seek_.start) {
            notFound();
            return true;
        }
        seek_.block = forward ? seek_.block.next() : seek_.block.previous();
        seek_.from = forward ? 0 : INT_MAX;
        if (!seek_.block.isValid()) {
            seek_.block = forward ? document_->firstBlock() : document_->lastBlock();
            seek_.wrapped = true;
        }
        if (clock.elapsed() >= kSliceMs)
            return false;
    }
}

bool FindBar::countSlice(const QElapsedTimer &clock) {
    while (countBlock_.isValid()) {
        found_.clear();
        finder_.allIn(countBlock_, found_);
        matches_.insert(matches_.end(), found_.begin(), found_.end());
        countBlock_ = countBlock_.next();
        if (clock.elapsed() >= kSliceMs)
            return false;
    }
    counting_ = false;
    countDone_ = true;
    showCount();
    emit counted();
    return true;
}

void FindBar::select(int position, bool wrapped) {
    seeking_ = false;
    anchor_ = position;
    QTextCursor match(document_);
    match.setPosition(position);
    match.setPosition(position + finder_.length(), QTextCursor::KeepAnchor);
    memo_->setTextCursor(match);
    // A match that the bar covers goes to the middle of the memo.
    const int barTop = memo_->viewport()->mapFromGlobal(mapToGlobal(QPoint(0, 0))).y();
    if (isVisible() && memo_->cursorRect().bottom() >= barTop)
        memo_->centerCursor();
    const bool forward = seek_.direction == Direction::Forward;
    wrap_->setText(!wrapped  ? QString()
                   : forward ? QStringLiteral("vanaf het begin")
                             : QStringLiteral("vanaf het einde"));
    showCount();
    markTimer_->start();
    emit searched();
}

void FindBar::notFound() {
    seeking_ = false;
    wrap_->clear();
    count_->setText(QStringLiteral("niet gevonden"));
    markTimer_->start();
    emit searched();
}

void FindBar::startCount() {
    matches_.clear();
    countDone_ = false;
    counting_ = !finder_.empty() && document_ != nullptr;
    countBlock_ = counting_ ? document_->firstBlock() : QTextBlock();
    showCount();
    if (counting_ && !stepTimer_->isActive())
        stepTimer_->start();
}

void FindBar::showCount() {
    if (finder_.empty()) {
        count_->clear();
    } else if (!countDone_) {
        if (count_->text() != QStringLiteral("niet gevonden") || seeking_)
            count_->setText(QStringLiteral("\u2026"));
    } else if (matches_.empty()) {
        count_->setText(QStringLiteral("niet gevonden"));
    } else {
        const QLocale dutch(QLocale::Dutch, QLocale::Netherlands);
        const QString all = dutch.toString(static_cast<qulonglong>(matches_.size()));
        const int current = currentMatch();
        count_->setText(current >= 0
                            ? QStringLiteral("%1 van %2").arg(dutch.toString(current + 1), all)
                            : QStringLiteral("%1 gevonden").arg(all));
    }
}

int FindBar::currentMatch() const {
    const QTextCursor cursor = memo_->textCursor();
    if (cursor.selectionEnd() - cursor.selectionStart() != finder_.length())
        return -1;
    const auto at = std::lower_bound(matches_.begin(), matches_.end(), cursor.selectionStart());
    return at != matches_.end() && *at == cursor.selectionStart()
               ? static_cast<int>(at - matches_.begin())
               : -1;
}

void FindBar::markVisible() {
    followDocument();
    QList<QTextEdit::ExtraSelection> marks;
    if (isVisible() && !finder_.empty()) {
        const int first = memo_->cursorForPosition(QPoint(0, 0)).position();
        const int last =
            memo_->cursorForPosition(memo_->viewport()->rect().bottomRight()).position();
        std::vector<int> found;
        for (QTextBlock b = document_->findBlock(first); b.isValid() && b.position() <= last;
             b = b.next())
            finder_.allIn(b, found);
        QTextCharFormat format;
        format.setBackground(kMarkColour);
        for (const int at : found) {
            if (at + finder_.length() < first || at > last)
                continue;
            QTextEdit::ExtraSelection mark{QTextCursor(document_), format};
            mark.cursor.setPosition(at);
            mark.cursor.setPosition(at + finder_.length(), QTextCursor::KeepAnchor);
            marks.append(mark);
        }
    }
    memo_->setExtraSelections(marks);
}

void FindBar::followDocument() {
    if (memo_->document() != document_)
        memoChanged();
}

void FindBar::memoChanged() {
    // The memo's text changed, or the memo holds another document (another log opened): what
    // was counted or sought no longer holds, and the count starts again on what is there now.
    if (memo_->document() != document_)
        anchor_ = 0;
    document_ = memo_->document();
    seeking_ = false;
    if (isOpen()) {
        startCount();
        markTimer_->start();
    } else {
        counting_ = false;
        countBlock_ = QTextBlock();
    }
}

} // namespace ltkw
