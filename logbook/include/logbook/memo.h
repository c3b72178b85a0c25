#pragma once

#include "core/logexaminer.h"

#include <QPlainTextEdit>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QMimeData;
class QPaintEvent;
class QTextDocument;

namespace ltkw {

class LogFile;

// The memo: a plain text editor that holds one log's text. It reads a log into a document of its
// own, gives its text back for a save exactly as it holds it, and knows what it was loaded with.
//
// A text document keeps U+2029, U+FDD0 and U+FDD1 as its own paragraph and frame marks, so a log
// holding them cannot go into it as it is. The memo shows each as a visible mark: the
// replacement character under a tint of its own (blue, green, pink), held in the document as a
// stand-in that no log's text can hold, so it never collides with a character of the log.
// Saving, copying and dragging give each mark back as the character it stands for; pasting
// one of the three makes a mark again.
//
// The clipboard gets the text as shown: no-break spaces stay no-break spaces, line breaks are LF.
// With nothing on the clipboard or in the selection (no program owns them), Qt hands the editor
// no data at all for a paste by key, by middle click or from the context menu, and the editor
// would read it all the same: the memo pastes only what there is to paste.
class Memo : public QPlainTextEdit {
    Q_OBJECT
  public:
    using QPlainTextEdit::QPlainTextEdit;
    ~Memo() override;

    // Reads the log into a new document, first as `assumed` says, and shows it once it is whole.
    // Returns the facts of the text it shows. Throws LogFileError; the memo then holds what it
    // held before.
    LogFacts load(LogFile &log, const LogFacts &assumed);
    // What the memo was last loaded with, and appended since; nothing before a log was loaded
    // and after clearLog.
    [[nodiscard]] const std::optional<LogFacts> &loaded() const { return loaded_; }
    // Empties the memo: it holds no log any more.
    void clearLog();

    // Adds text that the log gained at the document's end, with the facts of the whole text
    // now: the caret stays, and a view at the end stays at the end. It is no edit of the
    // user's: nothing to undo, and the memo stays unmodified. Empty text changes the facts only.
    void append(std::u16string_view text, const LogFacts &facts);

    [[nodiscard]] bool holdsText() const;
    // Hands the memo's text, encoded as it is saved, to `sink` piece by piece.
    void encode(const std::function<void(std::string_view)> &sink) const;
    // The memo's text as it is saved, in one string.
    [[nodiscard]] std::string bytes() const;
    // The text between two positions of the document as the clipboard gets it.
    [[nodiscard]] QString clipboardText(int from, int to) const;

  protected:
    [[nodiscard]] QMimeData *createMimeDataFromSelection() const override;
    [[nodiscard]] bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void paintEvent(QPaintEvent *event) override;

  private:
    [[nodiscard]] std::unique_ptr<QTextDocument> newDocument() const;
    void showDocument(std::unique_ptr<QTextDocument> document, const LogFacts &facts,
                      bool holdsMarks);
    void estimateScrollRange(std::size_t linesPerParagraph);
    [[nodiscard]] bool mayHoldMarks() const;
    // Makes the memo's document show the marks it holds, and say that it may hold some.
    void showMarks();

    std::optional<LogFacts> loaded_;
    // The document that may hold marks: set by every way a mark comes into one (loading a log
    // that holds one of the three, pasting one), so any other document holds none.
    const QTextDocument *marked_ = nullptr;
};

} // namespace ltkw
