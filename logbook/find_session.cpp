#include "logbook/find_session.h"

#include "platform/readable_text.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

namespace ltkw {
namespace {

// A slice of a long scan stays well within a frame, with room left in the same turn of the event
// loop for marking the matches on screen and for painting, even on a busy machine.
constexpr qint64 kSliceMs = 4;
constexpr QColor kMarkColour{255, 235, 110};

} // namespace

FindSession::FindSession(QPlainTextEdit *memo, QObject *parent)
    : QObject(parent), memo_(memo), stepTimer_(new QTimer(this)), markTimer_(new QTimer(this)) {
    stepTimer_->setSingleShot(true);
    stepTimer_->setInterval(0);
    connect(stepTimer_, &QTimer::timeout, this, &FindSession::runSlices);
    markTimer_->setSingleShot(true);
    markTimer_->setInterval(0);
    connect(markTimer_, &QTimer::timeout, this, &FindSession::markVisible);
    connect(memo->verticalScrollBar(), &QScrollBar::valueChanged, markTimer_,
            qOverload<>(&QTimer::start));
    listenTo(memo->document());
    connect(memo, &QPlainTextEdit::textChanged, this, &FindSession::documentChanged);
}

void FindSession::begin() {
    followDocument();
    anchor_ = memo_->textCursor().selectionStart();
    active_ = true;
}

void FindSession::end() {
    active_ = false;
    seeking_ = counting_ = false;
    stepTimer_->stop();
    memo_->setExtraSelections({});
}

void FindSession::setNeedle(const QString &needle) {
    followDocument();
    finder_.setNeedle(needle);
    restartCount(true);
    if (finder_.empty()) {
        markTimer_->start();
        settle(State::NotFound);
        return;
    }
    seek(Direction::Forward, anchor_);
}

void FindSession::next() {
    followDocument();
    if (!finder_.empty())
        step(Direction::Forward, memo_->textCursor().selectionEnd());
}

void FindSession::previous() {
    followDocument();
    if (!finder_.empty())
        step(Direction::Backward, memo_->textCursor().selectionStart() - 1);
}

int FindSession::currentMatch() const {
    const QTextCursor cursor = memo_->textCursor();
    if (cursor.selectionEnd() - cursor.selectionStart() != finder_.length())
        return -1;
    const auto at = std::lower_bound(matches_.begin(), matches_.end(), cursor.selectionStart());
    return at != matches_.end() && *at == cursor.selectionStart()
               ? static_cast<int>(at - matches_.begin())
               : -1;
}

void FindSession::step(Direction direction, int from) {
    if (countComplete_)
        stepInCount(direction, from);
    else
        seek(direction, from);
}

void FindSession::stepInCount(Direction direction, int from) {
    // The match a seek from `from` would reach, but among the counted ones. The count takes
    // matches that do not overlap, so where a text to find can overlap itself ("--" in "------")
    // a step goes from match to match as "x van n" counts them.
    direction_ = direction;
    if (matches_.empty()) {
        notFound();
        return;
    }
    if (direction == Direction::Forward) {
        const auto at = std::lower_bound(matches_.begin(), matches_.end(), from);
        const bool wrapped = at == matches_.end();
        select(wrapped ? matches_.front() : *at, wrapped);
    } else {
        const auto after = std::upper_bound(matches_.begin(), matches_.end(), from);
        const bool wrapped = after == matches_.begin();
        select(wrapped ? matches_.back() : *std::prev(after), wrapped);
    }
}

int FindSession::inDocument(int position) const {
    return std::clamp(position, 0, std::max(0, document_->characterCount() - 1));
}

void FindSession::seek(Direction direction, int from) {
    const QTextBlock block = document_->findBlock(inDocument(from));
    direction_ = direction;
    seek_ = {block, block, from - block.position(), false};
    seeking_ = true;
    setState(State::Pending);
    // The first slice of the seek at once, as most matches are near; counting waits for the next
    // turn, so the key that started it is answered within one slice.
    QElapsedTimer clock;
    clock.start();
    (void)seekSlice(clock);
    if (busy())
        stepTimer_->start();
}

void FindSession::runSlices() {
    followDocument();
    QElapsedTimer clock;
    clock.start();
    if (seeking_ && !seekSlice(clock)) {
        stepTimer_->start();
        return;
    }
    if (counting_ && clock.elapsed() < kSliceMs)
        (void)countSlice(clock);
    if (busy())
        stepTimer_->start();
}

bool FindSession::seekSlice(const QElapsedTimer &clock) {
    const bool forward = direction_ == Direction::Forward;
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

bool FindSession::countSlice(const QElapsedTimer &clock) {
    while (countBlock_.isValid()) {
        found_.clear();
        finder_.allIn(countBlock_, found_);
        matches_.insert(matches_.end(), found_.begin(), found_.end());
        countBlock_ = countBlock_.next();
        countedTo_ = countBlock_.isValid() ? countBlock_.position() : INT_MAX;
        if (clock.elapsed() >= kSliceMs)
            return false;
    }
    counting_ = false;
    countComplete_ = true;
    emit counted();
    return true;
}

void FindSession::select(int position, bool wrapped) {
    anchor_ = position;
    QTextCursor match(document_);
    match.setPosition(position);
    match.setPosition(position + finder_.length(), QTextCursor::KeepAnchor);
    memo_->setTextCursor(match);
    markTimer_->start();
    settle(wrapped ? State::Wrapped : State::Found);
}

void FindSession::notFound() {
    // No match of an earlier text stays selected, as if it were one of this one: the caret goes
    // back to where the search stood.
    if (QTextCursor caret = memo_->textCursor(); caret.hasSelection()) {
        caret.setPosition(inDocument(anchor_));
        memo_->setTextCursor(caret);
    }
    markTimer_->start();
    settle(State::NotFound);
}

void FindSession::settle(State state) {
    seeking_ = false;
    setState(state);
    emit searched();
}

void FindSession::setState(State state) {
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state);
}

void FindSession::restartCount(bool run) {
    matches_.clear();
    countComplete_ = false;
    counting_ = run && !finder_.empty() && document_ != nullptr;
    countBlock_ = counting_ ? document_->firstBlock() : QTextBlock();
    countedTo_ = 0;
    if (counting_ && !stepTimer_->isActive())
        stepTimer_->start();
    emit countRestarted();
}

void FindSession::countOnFrom(const QTextBlock &block) {
    if (!block.isValid()) {
        restartCount(true);
        return;
    }
    matches_.erase(std::lower_bound(matches_.begin(), matches_.end(), block.position()),
                   matches_.end());
    // A count still running before the change goes on where it was (its paragraph lies before
    // the change, so unchanged); one at or past it, or complete, goes on from the changed one.
    if (!counting_ || countedTo_ >= block.position())
        countBlock_ = block;
    countComplete_ = false;
    counting_ = true;
    if (!stepTimer_->isActive())
        stepTimer_->start();
    emit countRestarted();
}

void FindSession::markVisible() {
    followDocument();
    QList<QTextEdit::ExtraSelection> marks;
    if (active_ && memo_->isVisible() && !finder_.empty()) {
        const int first = memo_->cursorForPosition(QPoint(0, 0)).position();
        const int last =
            memo_->cursorForPosition(memo_->viewport()->rect().bottomRight()).position();
        std::vector<int> found;
        for (QTextBlock b = document_->findBlock(first); b.isValid() && b.position() <= last;
             b = b.next())
            finder_.allIn(b, found);
        QTextCharFormat format;
        format.setBackground(kMarkColour);
        // The mark's colour is the program's own, light: a dark theme's light text would vanish
        // on it.
        format.setForeground(readableTextOn(memo_->palette().color(QPalette::Text), {kMarkColour}));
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

void FindSession::followDocument() {
    if (memo_->document() != document_)
        documentChanged();
}

void FindSession::listenTo(QTextDocument *document) {
    disconnect(contentsChange_);
    disconnect(documentGone_);
    document_ = document;
    contentsChange_ =
        connect(document, &QTextDocument::contentsChange, this, &FindSession::contentsChanged);
    documentGone_ = connect(document, &QObject::destroyed, this, &FindSession::letGo);
}

void FindSession::letGo() {
    // The blocks kept point into the document's own storage, which goes with it; what was
    // counted or sought there means nothing in the next one, which is counted anew when the
    // session next looks at the memo.
    seek_ = {};
    countBlock_ = {};
    seeking_ = counting_ = countComplete_ = false;
    matches_.clear();
    changedFrom_ = -1;
}

void FindSession::contentsChanged(int position) {
    changedFrom_ = changedFrom_ < 0 ? position : std::min(changedFrom_, position);
}

void FindSession::documentChanged() {
    // The memo's text changed, or the memo holds another document (another log opened): what
    // was counted or sought no longer holds. A seek that was running is dropped, and its answer
    // stays pending. While finding, the count goes on from the paragraph where the text changed
    // (lines added at the end: only those), or starts again on another document.
    const int changedFrom = std::exchange(changedFrom_, -1);
    seeking_ = false;
    if (memo_->document() != document_) {
        // The last step's answer was of the text that went; the bar says the new count alone.
        anchor_ = 0;
        listenTo(memo_->document());
        setState(State::Pending);
        restartCount(active_);
    } else if (changedFrom >= 0 && active_ && !finder_.empty()) {
        countOnFrom(document_->findBlock(changedFrom));
    } else {
        restartCount(active_);
    }
    if (active_)
        markTimer_->start();
}

} // namespace ltkw
