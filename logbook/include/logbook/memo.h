#pragma once

#include "core/logdecoder.h"
#include "core/logexaminer.h"
#include "core/logfile.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QMimeData;
class QPaintEvent;
class QTextDocument;

namespace ltkw {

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

    // A log read into the memo a slice at a time; see startLoad.
    class Loading;
    // Reads the log into a new document, first as `assumed` says: its first `firstBytes` (all of
    // it where it is no longer) before it returns, and then shows the document. The rest goes in
    // at the document's end slice by slice, as the loading is told; until it has all gone in,
    // the memo may be given back what it held before. Throws LogFileError; the memo then holds
    // what it held before. `log` must outlive the loading.
    [[nodiscard]] std::unique_ptr<Loading> startLoad(LogFile &log, const LogFacts &assumed,
                                                     std::size_t firstBytes);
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
    // What the memo showed before a loading took its place.
    struct Shown;

    [[nodiscard]] std::unique_ptr<QTextDocument> newDocument() const;
    // Puts `document` in the memo (which becomes its parent where it has none), wrapped as
    // `wrap` says, with the caret at its start. Returns the document it held, which stays its
    // caller's to keep or free.
    QTextDocument *present(QTextDocument *document, QTextOption::WrapMode wrap);
    [[nodiscard]] Shown take();
    void giveBack(Shown shown);
    void wrapFor(const LogFacts &facts);
    // Gives the paragraphs from `from` on their screen lines (see memo.cpp), as the first
    // paragraph holds them; false where that paragraph cannot tell yet.
    bool estimateScrollRange(const QTextBlock &from, std::size_t linesPerParagraph);
    [[nodiscard]] bool mayHoldMarks() const;
    // Makes the memo's document show the marks it holds, and say that it may hold some.
    void showMarks();

    std::optional<LogFacts> loaded_;
    // Screen lines per log line in the first paragraph, once it is measured; 0 before.
    double screenLinesPerLine_ = 0;
    bool firstPaintOfLog_ = false; // a log's first screen is in and not yet painted
    // The document that may hold marks: set by every way a mark comes into one (loading a log
    // that holds one of the three, pasting one), so any other document holds none.
    const QTextDocument *marked_ = nullptr;
};

// Whether a user's event on the memo or its viewport may change its text or needs all of it: a
// key that types, deletes, pastes, undoes, selects or copies all, or goes to the end of the
// text; an input method's text; a drop; a middle click (which pastes the selection); the context
// menu. Moving the caret, scrolling and selecting by hand do not.
[[nodiscard]] bool mayChangeOrTakeAll(const QEvent &event);

class Memo::Loading {
  public:
    ~Loading();
    Loading(const Loading &) = delete;
    Loading &operator=(const Loading &) = delete;

    // Puts the next slice at the document's end, of at most the log's slice size; the user's
    // caret and selection stay where they are. Returns false once the whole log is in the memo:
    // the memo then holds it unmodified, with undo from then on, and gives nothing back any
    // more. Throws LogFileError (the loading is then to be dropped, which gives back what the
    // memo held before).
    bool next();
    // Puts the rest in at once.
    void finish();
    [[nodiscard]] bool ended() const { return ended_; }
    // The facts of the text read; once ended, those of the text shown.
    [[nodiscard]] LogFacts facts() const;
    // How far the log is read, of its size when it was opened.
    [[nodiscard]] std::size_t done() const;
    [[nodiscard]] std::size_t total() const;

  private:
    friend class Memo;
    Loading(Memo *memo, LogFile &log, const LogFacts &assumed);
    void startPass(const LogFacts &as);
    void take(std::string_view slice);
    void insert(const QString &text);
    void show();
    void estimate();
    void end();

    QPointer<Memo> memo_;
    LogFile &log_;
    std::unique_ptr<LogFile::Reading> reading_;
    std::unique_ptr<QTextDocument> building_; // a pass's first part, until it is shown
    QTextDocument *document_ = nullptr;       // the one read into
    QTextDocument *onScreen_ = nullptr;       // the one the memo shows for the log, once shown
    std::size_t firstBytes_ = 0;              // read before a pass's document shows
    std::optional<QTextCursor> cursor_;
    std::optional<LogDecoder> decoder_;
    std::unique_ptr<Shown> before_; // what the memo showed before, until the log is all in
    QString open_; // the last paragraph read, not yet ended, while the document shows
    std::size_t linesPerParagraph_ = 1;
    bool holdsMarks_ = false;
    bool ended_ = false;
    int estimatedBlocks_ = 0; // paragraphs given their screen lines
};

} // namespace ltkw
