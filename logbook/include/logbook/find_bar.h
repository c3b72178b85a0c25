#pragma once

#include "logbook/text_finder.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QPointer>

#include <deque>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTextDocument;
class QTimer;

namespace ltkw {

// The find bar of the content view: a small bar laid over the bottom of the memo, so nothing
// else moves. It finds as the user types, selects the match in the memo and marks the matches
// on screen, and counts them all ("3 van 12"). It never changes the memo's text, its modified
// flag or its undo history. Long scans (a log of 100 MB) run in slices between the user's
// keys: a slice runs at most a few milliseconds, and the rest follows from the event loop.
class FindBar : public QFrame {
    Q_OBJECT
  public:
    explicit FindBar(QPlainTextEdit *memo, QWidget *parent);

    [[nodiscard]] bool isOpen() const { return isVisible(); }
    // Shows the bar with the text to find selected and the keyboard in it.
    void open();
    // Hides the bar and gives the memo the keyboard, with the match still selected.
    void close();
    // The text to find, as if typed: finds from where the last search started.
    void search(const QString &text);
    void next();
    void previous();

    // What the bar says: the count ("3 van 12", "niet gevonden") and whether the last step
    // went round the end.
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QString wrapText() const;
    [[nodiscard]] bool busy() const;

  signals:
    // A search started by typing, next or previous has ended, with or without a match.
    void searched();
    // Every match has been counted.
    void counted();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    enum class Direction { Forward, Backward };
    struct Seek {
        Direction direction = Direction::Forward;
        QTextBlock start;
        QTextBlock block;
        int from = 0; // within `block`
        bool wrapped = false;
    };

    void restart(Direction direction, int from);
    void step();
    [[nodiscard]] bool seekSlice(const QElapsedTimer &clock);
    [[nodiscard]] bool countSlice(const QElapsedTimer &clock);
    void select(int position, bool wrapped);
    void notFound();
    void startCount();
    void showCount();
    void markVisible();
    void followDocument();
    void memoChanged();
    [[nodiscard]] int currentMatch() const;

    QPlainTextEdit *memo_;
    QPointer<QTextDocument> document_;
    QLineEdit *edit_;
    QLabel *count_;
    QLabel *wrap_;
    QTimer *stepTimer_;
    QTimer *markTimer_;
    TextFinder finder_;
    // Where typing searches from: the start of the selection when the bar opened, then of
    // each match selected.
    int anchor_ = 0;
    bool seeking_ = false;
    Seek seek_;
    // The count: every match so far, in order, and where it goes on. In a deque, which grows
    // in small blocks: a vector of a million matches, grown by copying it whole, held the event
    // loop for tens of milliseconds at a time.
    bool counting_ = false;
    bool countDone_ = false;
    QTextBlock countBlock_;
    std::deque<int> matches_;
    std::vector<int> found_; // a paragraph's matches, on their way to matches_
};

} // namespace ltkw
