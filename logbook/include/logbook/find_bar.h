#pragma once

#include <QFrame>

#include <QPointer>
#include <functional>
#include <utility>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace ltkw {

class FindSession;

// The find bar of the content view: a small bar laid over the bottom of the memo, so nothing
// else moves. It takes what the user types and the keys that step, hands them to its find
// session, and shows the session's answer: the count ("3 van 12", "niet gevonden") and whether
// the last step went round the end.
class FindBar : public QFrame {
    Q_OBJECT
  public:
    explicit FindBar(QPlainTextEdit *memo, QWidget *parent);

    [[nodiscard]] bool isOpen() const { return isVisible(); }
    // Shows the bar with the text to find selected and the keyboard in it.
    void open();
    // Hides the bar, the match still selected in the memo. The keyboard goes back to where it
    // was when the bar opened (the memo where that is gone).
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
    // Runs before the bar opens and before each search: the window makes the memo whole. False:
    // the memo is not what the user meant to search (a log that failed to read), nothing is done.
    void setBeforeSearch(std::function<bool()> run) { beforeSearch_ = std::move(run); }

  signals:
    // The bar opened (true) or closed (false), by a command or by its own controls.
    void openChanged(bool open);
    // A search started by typing, next or previous has ended, with or without a match.
    void searched();
    // Every match has been counted.
    void counted();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void showAnswer();
    void stepEnded();

    QPlainTextEdit *memo_;
    FindSession *session_;
    QLineEdit *edit_;
    QLabel *count_;
    QLabel *wrap_;
    QPointer<QWidget> focusBefore_; // where the keyboard was when the bar opened
    std::function<bool()> beforeSearch_;
};

} // namespace ltkw
