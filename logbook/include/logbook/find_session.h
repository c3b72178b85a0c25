#pragma once

#include "logbook/text_finder.h"

#include <QObject>
#include <QPointer>
#include <QTextBlock>

#include <deque>
#include <vector>

class QElapsedTimer;
class QPlainTextEdit;
class QTextDocument;
class QTimer;

namespace ltkw {

// Finding in a memo: seeks the next or previous match and selects it, counts every match, and
// marks the matches on screen. It never changes the memo's text, its modified flag or its undo
// history. Long scans (a log of 100 MB) run in slices between the user's keys: a slice runs at
// most a few milliseconds, and the rest follows from the event loop. Once every match is
// counted, a step takes the next or previous one from the count; until then it seeks through
// the text. A changed text, another document in the memo or another text to find starts the
// count again.
class FindSession : public QObject {
    Q_OBJECT
  public:
    // The answer of the last step: a match selected (Wrapped when reached round the end of the
    // text), no match anywhere, or not known yet (a seek runs, or the text changed under one).
    enum class State { Found, Wrapped, NotFound, Pending };
    Q_ENUM(State)
    enum class Direction { Forward, Backward };

    explicit FindSession(QPlainTextEdit *memo, QObject *parent = nullptr);

    // Starts finding from the start of the memo's selection; matches are marked from now on.
    void begin();
    // Stops seeking and counting and takes the marks away; the selection stays.
    void end();
    [[nodiscard]] bool active() const { return active_; }

    // The text to find: seeks from where the last search started, and counts again. An empty
    // text finds nothing.
    void setNeedle(const QString &needle);
    void next();
    void previous();

    [[nodiscard]] State state() const { return state_; }
    // The direction of the last step, which tells which end it went round.
    [[nodiscard]] Direction direction() const { return direction_; }
    [[nodiscard]] bool needleEmpty() const { return finder_.empty(); }
    [[nodiscard]] bool busy() const { return seeking_ || counting_; }
    [[nodiscard]] bool countComplete() const { return countComplete_; }
    // The matches counted so far; once the count is complete, all of them.
    [[nodiscard]] qsizetype count() const { return static_cast<qsizetype>(matches_.size()); }
    // Which of the counted matches the memo's selection is, or -1.
    [[nodiscard]] int currentMatch() const;

  signals:
    void stateChanged(ltkw::FindSession::State state);
    // A step has ended, with or without a match, whether or not the state changed.
    void searched();
    // The count started again: what was counted no longer holds.
    void countRestarted();
    // Every match has been counted.
    void counted();

  private:
    struct Seek {
        QTextBlock start;
        QTextBlock block;
        int from = 0; // within `block`
        bool wrapped = false;
    };

    void step(Direction direction, int from);
    void stepInCount(Direction direction, int from);
    void seek(Direction direction, int from);
    void runSlices();
    [[nodiscard]] bool seekSlice(const QElapsedTimer &clock);
    [[nodiscard]] bool countSlice(const QElapsedTimer &clock);
    void select(int position, bool wrapped);
    void notFound();
    // The position, moved into the document where the document has grown shorter.
    [[nodiscard]] int inDocument(int position) const;
    void settle(State state);
    void setState(State state);
    void restartCount(bool run);
    // Drops the matches from `block` on and counts again from there.
    void countOnFrom(const QTextBlock &block);
    void markVisible();
    void followDocument();
    void documentChanged();
    // Finds in `document` from now on, told where its text changes.
    void listenTo(QTextDocument *document);
    // Notes where the document's text changed, for the count to go on from there.
    void contentsChanged(int position);
    // Drops everything that points into the document, which is going.
    void letGo();

    QPlainTextEdit *memo_;
    QPointer<QTextDocument> document_;
    QTimer *stepTimer_;
    QTimer *markTimer_;
    TextFinder finder_;
    bool active_ = false;
    State state_ = State::NotFound;
    Direction direction_ = Direction::Forward;
    // Where a new text to find is sought from: the start of the selection when finding began,
    // then of each match selected.
    int anchor_ = 0;
    bool seeking_ = false;
    Seek seek_;
    // The count: every match so far, in order, and where it goes on. A deque grows in small
    // blocks, so no slice pays for copying the million matches before it.
    bool counting_ = false;
    bool countComplete_ = false;
    QTextBlock countBlock_;
    // The first position of the text changed since the count last took a change, or -1: the
    // matches in the paragraphs before it still hold (a match lies within one paragraph), so a
    // line the game added is counted alone instead of the whole log again.
    int changedFrom_ = -1;
    int countedTo_ = 0; // where the paragraph the count goes on from started, when it was reached
    QMetaObject::Connection contentsChange_;
    QMetaObject::Connection documentGone_;
    std::deque<int> matches_;
    std::vector<int> found_; // a paragraph's matches, on their way to matches_
};

} // namespace ltkw
