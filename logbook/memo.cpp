#include "logbook/memo.h"

#include "core/logdecoder.h"
#include "core/logencoder.h"
#include "core/logencoding.h"
#include "core/logfile.h"
#include "logbook/job_heap.h"
#include "platform/logging.h"
#include "platform/text_view.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

namespace ltkw {
namespace {

// Lines go into the memo's document in paragraphs of many lines each, held together by line
// separators: a document of a million one-line paragraphs takes seconds to build, one of twenty
// thousand paragraphs a fraction of that. It shows and edits the same. A log that holds line
// separators of its own keeps one line to a paragraph, so that its separators stay characters.
constexpr std::size_t kLinesPerParagraph = 64;

// Each character a document keeps as its own mark goes into the memo's document as a stand-in:
// a lone low surrogate, which no log's text can hold (its decoder gives surrogates only in
// pairs, and a paste's lone ones become U+FFFD) and which shaped text shows as the replacement
// character. A stand-in is a character like any other to the document, so marks cost nothing
// in its structure, and text typed next to one is plain text. A tint drawn over each tells the
// three apart, and a mark from a U+FFFD of the log.
struct Mark {
    char16_t character;
    char16_t standIn;
    QColor tint;
};
const Mark kMarks[] = {
    {kParagraphSeparator, u'\xDC00', QColor(0x30, 0x70, 0xF0, 0x60)},
    {u'\uFDD0', u'\xDC01', QColor(0x20, 0xB0, 0x20, 0x60)},
    {u'\uFDD1', u'\xDC02', QColor(0xE0, 0x30, 0xC0, 0x60)},
};

// The mark whose stand-in is at `i`, if one is: a low surrogate that is not the second half of
// a pair (U+10000, say, is the pair D800 DC00).
const Mark *markAt(const QString &text, qsizetype i) {
    const QChar unit = text.at(i);
    if (!unit.isLowSurrogate() || (i > 0 && text.at(i - 1).isHighSurrogate()))
        return nullptr;
    for (const Mark &m : kMarks)
        if (m.standIn == unit.unicode())
            return &m;
    return nullptr;
}

// Text as the memo's document holds it: each of the three as its stand-in. A lone surrogate,
// which only a paste could bring, becomes U+FFFD, as a save would write it: nothing from
// outside can pass for a mark.
QString toDocumentText(std::u16string_view text) {
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (isDocumentMark(unit)) {
            for (const Mark &m : kMarks)
                if (m.character == unit)
                    unit = m.standIn;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text[i + 1])) {
            out[static_cast<qsizetype>(i)] = QChar(unit);
            unit = text[++i];
        } else if (QChar::isSurrogate(unit)) {
            unit = u'\uFFFD';
        }
        out[static_cast<qsizetype>(i)] = QChar(unit);
    }
    return out;
}

bool holdsDocumentMarks(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return isDocumentMark(c); });
}

bool holdsSurrogates(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return QChar::isSurrogate(c); });
}

// The block's text with each mark given back as the character it stands for. Only a document
// that may hold marks has its blocks looked through.
QString blockAsLogText(const QTextBlock &block, bool mayHoldMarks) {
    QString text = block.text();
    if (!mayHoldMarks)
        return text;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (const Mark *m = markAt(text, i))
            text[i] = QChar(m->character);
    return text;
}

QTextOption::WrapMode wrapModeFor(const LogFacts &facts) {
    // Wrapping between words costs time in the square of a word's length: a line of thousands
    // of characters without a space would hold the window for minutes. Such a log wraps
    // anywhere instead. The mode must be in place before the memo lays the text out.
    constexpr std::size_t kLongestWordToWrapBetween = 1000;
    return facts.longestUnbrokenRun > kLongestWordToWrapBetween
               ? QTextOption::WrapAnywhere
               : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

// A cursor in `document` with the anchor and position given, each no further than its end.
QTextCursor cursorAt(QTextDocument *document, int anchor, int position) {
    QTextCursor cursor(document);
    const int end = document->characterCount() - 1;
    cursor.setPosition(std::min(anchor, end));
    cursor.setPosition(std::min(position, end), QTextCursor::KeepAnchor);
    return cursor;
}

// A document's own wrap mode, which the memo sets beside its own.
void setDocumentWrap(QTextDocument *document, QTextOption::WrapMode wrap) {
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(wrap);
    document->setDefaultTextOption(option);
}

// The user's caret and selection, put back where text that went in at the document's end moved
// them: a caret at the end of what was shown stays there, and a selection up to it does not grow.
class UserCursorKept {
  public:
    explicit UserCursorKept(QPlainTextEdit *memo)
        : memo_(memo), document_(memo->document()), anchor_(memo->textCursor().anchor()),
          position_(memo->textCursor().position()) {}
    ~UserCursorKept() {
        const QTextCursor now = memo_->textCursor();
        if (memo_->document() != document_ ||
            (now.anchor() == anchor_ && now.position() == position_))
            return;
        memo_->setTextCursor(cursorAt(document_, anchor_, position_));
    }
    UserCursorKept(const UserCursorKept &) = delete;
    UserCursorKept &operator=(const UserCursorKept &) = delete;

  private:
    QPlainTextEdit *memo_;
    QTextDocument *document_;
    int anchor_;
    int position_;
};

} // namespace

// What the memo showed before a loading took its place: the document, unless it was the
// editor's own (which the editor frees once it holds another: the memo then held nothing), and
// how it was shown.
struct Memo::Shown {
    QTextDocument *document = nullptr;
    bool ours = false;
    std::optional<LogFacts> loaded;
    bool marked = false;
    QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
    int anchor = 0;
    int position = 0;
    int scrolled = 0;
};

Memo::~Memo() = default;

std::unique_ptr<Memo::Loading> Memo::startLoad(LogFile &log, const LogFacts &assumed,
                                               std::size_t firstBytes) {
    // The first part is decoded into a new document as it is read, off screen, and shown once it
    // is in; a pass that finds the log to be other than assumed starts a new document. A failure
    // leaves the memo as it was.
    std::unique_ptr<Loading> loading(new Loading(this, log, assumed));
    loading->firstBytes_ = firstBytes;
    bool more = true;
    {
        const TextHeap heap; // the document's text grows in place
        while (more && loading->reading_->offset() < firstBytes)
            more = loading->reading_->next(firstBytes - loading->reading_->offset());
    }
    if (more)
        loading->show();
    else
        loading->end();
    return loading;
}

Memo::Loading::Loading(Memo *memo, LogFile &log, const LogFacts &assumed) : memo_(memo), log_(log) {
    reading_ = std::make_unique<LogFile::Reading>(log, assumed, [this](const LogFacts &as) {
        startPass(as);
        return [this](std::string_view slice) { take(slice); };
    });
}

Memo::Loading::~Loading() {
    if (ended_)
        return;
    cursor_.reset();
    building_.reset();
    // The memo shows again what it showed before; the document read into goes. A memo that is
    // gone took both with it.
    if (before_ && memo_ != nullptr) {
        memo_->giveBack(std::move(*before_));
        delete onScreen_;
    }
    // What the load built goes back now, not once another log is shown.
    TextHeap::giveBackFree();
}

void Memo::Loading::startPass(const LogFacts &as) {
    cursor_.reset();
    linesPerParagraph_ = as.holdsLineSeparator ? 1 : kLinesPerParagraph;
    decoder_.emplace(as.encoding, linesPerParagraph_);
    holdsMarks_ = false;
    open_.clear();
    estimatedBlocks_ = 0;
    // Off screen, a pass's first part goes in as one edit, laid out once it shows. Until then the
    // memo shows what it showed: a pass that starts again once the log is on screen leaves the
    // last pass's text there meanwhile.
    building_ = memo_->newDocument();
    document_ = building_.get();
    cursor_.emplace(document_);
    cursor_->beginEditBlock();
}

void Memo::Loading::take(std::string_view slice) {
    const std::u16string_view piece = decoder_->decode(slice);
    const bool marks = decoder_->pieceHoldsDocumentMarks();
    holdsMarks_ = holdsMarks_ || marks;
    const auto asDocumentText = [marks](std::u16string_view text) {
        return marks ? toDocumentText(text) : rawQString(text);
    };
    if (building_) {
        cursor_->insertText(asDocumentText(piece));
    } else {
        // On screen, the text goes in up to the last paragraph it ends; the paragraph it leaves
        // open waits for its end. A paragraph that the memo lays out is laid out again whole at
        // each insertion that ends no paragraph: a log of one long line would take time in the
        // square of its length.
        memo_->wrapFor(reading_->facts());
        const std::size_t first = piece.find(u'\n');
        if (first == std::u16string_view::npos) {
            open_ += asDocumentText(piece);
            open_.detach(); // an empty string takes the other's data, here the decoder's buffer
        } else {
            const std::size_t last = piece.rfind(u'\n');
            insert(open_ + asDocumentText(piece.substr(0, first + 1)));
            if (last > first)
                insert(asDocumentText(piece.substr(first + 1, last - first)));
            open_ = asDocumentText(piece.substr(last + 1));
            open_.detach(); // not the decoder's buffer, which holds the next slice next
        }
        if (marks)
            memo_->showMarks();
    }
    // What the growing text left free goes back as the load goes on: the memory a load takes
    // stays near what its document holds.
    TextHeap::giveBackFreed();
}

void Memo::Loading::insert(const QString &text) {
    if (!text.isEmpty())
        cursor_->insertText(text);
}

void Memo::Loading::show() {
    if (cursor_)
        cursor_->endEditBlock();
    if (!before_)
        before_ = std::make_unique<Shown>(memo_->take());
    const LogFacts facts = reading_->facts();
    QTextDocument *previous = memo_->present(building_.release(), wrapModeFor(facts));
    if (previous == onScreen_)
        delete previous; // what an earlier pass read
    onScreen_ = document_;
    memo_->loaded_ = facts;
    memo_->marked_ = nullptr;
    memo_->screenLinesPerLine_ = 0;
    memo_->firstPaintOfLog_ = true;
    if (holdsMarks_)
        memo_->showMarks();
    estimate();
}

void Memo::Loading::estimate() {
    if (linesPerParagraph_ == 1 || building_)
        return;
    const QTextBlock from = document_->findBlockByNumber(std::max(0, estimatedBlocks_ - 1));
    if (memo_->estimateScrollRange(from, linesPerParagraph_))
        estimatedBlocks_ = document_->blockCount();
}

bool Memo::Loading::next() {
    if (ended_)
        return false;
    bool more = false;
    {
        const TextHeap heap;
        std::optional<UserCursorKept> kept;
        if (!building_)
            kept.emplace(memo_.data());
        // The slice's pieces go in as one edit: the editor measures the changed document once.
        // A pass that starts again meanwhile reads into a document of its own: this edit ends
        // on the one that stays on screen until that pass's first part is in.
        QTextCursor edit(*cursor_);
        edit.beginEditBlock();
        try {
            more = reading_->next();
        } catch (...) {
            edit.endEditBlock();
            throw;
        }
        edit.endEditBlock();
    }
    if (!more) {
        end();
        return false;
    }
    if (building_ && reading_->offset() >= firstBytes_)
        show(); // a pass that started again has its first part in
    else
        estimate();
    return true;
}

void Memo::Loading::finish() {
    while (next()) {
    }
}

void Memo::Loading::end() {
    const LogFacts facts = reading_->facts();
    const bool onScreen = !building_;
    if (onScreen) { // the paragraph held back goes in with the last of the text
        const TextHeap heap;
        const UserCursorKept kept(memo_.data());
        memo_->wrapFor(facts);
        insert(open_);
        open_ = QString();
    } else {
        cursor_->endEditBlock();
    }
    cursor_.reset();
    document_->setUndoRedoEnabled(true);
    document_->setModified(false);
    if (onScreen)
        estimate();
    else
        show();
    memo_->loaded_ = facts;
    ended_ = true;
    if (before_->ours)
        delete before_->document;
    before_.reset();
    TextHeap::giveBackFree(); // the old document's text, and what the load left free
}

LogFacts Memo::Loading::facts() const { return reading_->facts(); }
std::size_t Memo::Loading::done() const { return reading_->offset(); }
std::size_t Memo::Loading::total() const { return log_.size(); }

Memo::Shown Memo::take() {
    Shown shown;
    QTextDocument *held = document();
    shown.ours = held->parent() == this;
    shown.document = shown.ours ? held : nullptr;
    shown.loaded = loaded_;
    shown.marked = mayHoldMarks();
    shown.wrap = wordWrapMode();
    shown.anchor = textCursor().anchor();
    shown.position = textCursor().position();
    shown.scrolled = verticalScrollBar()->value();
    return shown;
}

void Memo::giveBack(Shown shown) {
    // A memo that held the editor's own document held nothing: it gets an empty one.
    QTextDocument *document = shown.document != nullptr ? shown.document : newDocument().release();
    (void)present(document, shown.wrap);
    loaded_ = shown.loaded;
    marked_ = shown.marked ? document : nullptr;
    // The scroll position counts screen lines: the paragraphs get theirs again, as when shown.
    screenLinesPerLine_ = 0;
    if (loaded_ && !loaded_->holdsLineSeparator)
        (void)estimateScrollRange(document->firstBlock(), kLinesPerParagraph);
    setTextCursor(cursorAt(document, shown.anchor, shown.position));
    verticalScrollBar()->setValue(shown.scrolled);
}

void Memo::append(std::u16string_view text, const LogFacts &facts) {
    loaded_ = facts;
    if (text.empty())
        return;
    // A view at the end: scrolled as far as it goes, or showing the document's end, as Ctrl+End
    // leaves it (scrolled just far enough to show the caret, which may be short of the range's
    // end by a line).
    QScrollBar *bar = verticalScrollBar();
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    const bool atEnd =
        bar->value() == bar->maximum() || viewport()->rect().intersects(cursorRect(end));
    const int scrolled = bar->value();
    // Not an edit of the user's: nothing to undo, and the memo stays unmodified.
    const bool undo = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false);
    {
        const TextHeap heap; // as in a load, the text grows in place
        end.insertText(rawQString(text));
    }
    document()->setUndoRedoEnabled(undo);
    document()->setModified(false);
    bar->setValue(atEnd ? bar->maximum() : scrolled);
}

std::unique_ptr<QTextDocument> Memo::newDocument() const {
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setDefaultFont(font());
    document->setDefaultTextOption(this->document()->defaultTextOption());
    document->setUndoRedoEnabled(false);
    return document;
}

QTextDocument *Memo::present(QTextDocument *document, QTextOption::WrapMode wrap) {
    // The memo applies its own wrap mode to every document it holds, and lays the document out
    // again when the mode changes. The mode changes while the memo holds an empty stand-in:
    // on the old document a mode that wraps between words takes minutes for a log of one huge
    // word, and so it would on the new one.
    setDocumentWrap(document, wrap);
    QTextDocument *old = this->document();
    // The marks on screen are cursors into the old document, which the editor keeps across a
    // change of document and measures when it is next given marks: they go while it lives.
    setExtraSelections({});
    setDocument(nullptr);
    setWordWrapMode(wrap);
    if (document->parent() == nullptr)
        document->setParent(this);
    setDocument(document);
    // Followed lines and the user's edits may have the text leave its block too.
    disconnect(document, &QTextDocument::contentsChanged, this, nullptr);
    connect(document, &QTextDocument::contentsChanged, this, &TextHeap::giveBackFreed);
    moveCursor(QTextCursor::Start);
    return old;
}

void Memo::wrapFor(const LogFacts &facts) {
    const QTextOption::WrapMode wrap = wrapModeFor(facts);
    if (wordWrapMode() == wrap)
        return;
    setDocumentWrap(document(), wrap);
    setWordWrapMode(wrap);
}

bool Memo::estimateScrollRange(const QTextBlock &from, std::size_t linesPerParagraph) {
    // The memo's scroll range counts the screen lines of the paragraphs laid out so far and one
    // for each paragraph not yet laid out, so it would grow sixty-fold as a long log is
    // scrolled through. Every paragraph is given its screen lines at once instead: its log
    // lines times the screen lines per log line of the first paragraph, laid out for that. For
    // the even lines of a log that is exact; a paragraph laid out later corrects its own count.
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document()->documentLayout());
    if (layout == nullptr || document()->blockCount() < 2)
        return false;
    const QTextBlock first = document()->firstBlock();
    if (screenLinesPerLine_ == 0) {
        layout->ensureBlockLayout(first);
        screenLinesPerLine_ = first.lineCount() / static_cast<double>(linesPerParagraph);
    }
    const QTextBlock last = document()->lastBlock();
    for (QTextBlock block = from == first ? first.next() : from; block.isValid();
         block = block.next()) {
        // Every paragraph but the last holds the full number of log lines.
        const std::size_t lines =
            block == last ? static_cast<std::size_t>(block.text().count(QChar(kLineSeparator))) + 1
                          : linesPerParagraph;
        block.setLineCount(std::max(
            1, static_cast<int>(std::lround(static_cast<double>(lines) * screenLinesPerLine_))));
    }
    emit layout->documentSizeChanged(layout->documentSize());
    return true;
}

bool Memo::mayHoldMarks() const { return marked_ != nullptr && marked_ == document(); }

void Memo::showMarks() {
    if (mayHoldMarks())
        return;
    marked_ = document();
    // Drawn without shaping, as the memo draws text for speed, a stand-in takes no room and shows
    // nothing; shaped, it shows as the replacement character. Only a document with marks pays
    // for shaping.
    QFont shaped = document()->defaultFont();
    shaped.setStyleStrategy(QFont::StyleStrategy(shaped.styleStrategy() & ~QFont::PreferNoShaping));
    document()->setDefaultFont(shaped);
}

void Memo::paintEvent(QPaintEvent *event) {
    QPlainTextEdit::paintEvent(event);
    if (std::exchange(firstPaintOfLog_, false))
        qCDebug(logLoad) << "first screen painted"; // what the benchmarks time a load to

    if (!mayHoldMarks())
        return;
    // Each mark shown gets its tint over it, drawn for the lines in view only: a document full of
    // marks costs no more to load, and a paragraph of a huge line no more to paint.
    QPainter painter(viewport());
    const QRect area = event->rect();
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingGeometry(block).translated(offset);
        if (bounds.top() > area.bottom())
            break;
        const QTextLayout *layout = block.layout();
        if (!block.isVisible() || layout == nullptr)
            continue;
        const QString text = block.text();
        for (int l = 0; l < layout->lineCount(); ++l) {
            const QTextLine line = layout->lineAt(l);
            const qreal top = bounds.top() + line.y();
            if (top > area.bottom())
                break;
            if (top + line.height() < area.top())
                continue;
            const int end =
                std::min(line.textStart() + line.textLength(), static_cast<int>(text.size()));
            for (int i = line.textStart(); i < end; ++i) {
                const Mark *m = markAt(text, i);
                if (m == nullptr)
                    continue;
                const qreal from = line.cursorToX(i);
                const qreal to = line.cursorToX(i + 1);
                painter.fillRect(QRectF(bounds.left() + std::min(from, to), top,
                                        std::abs(to - from), line.height()),
                                 m->tint);
            }
        }
    }
}

void Memo::clearLog() {
    clear();
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    loaded_.reset();
}

bool Memo::holdsText() const { return !document()->isEmpty(); }

void Memo::encode(const std::function<void(std::string_view)> &sink) const {
    // The stand-ins that the document may hold, each written as the character it stands for.
    static const auto standIns = [] {
        std::array<LogEncoder::StandIn, std::size(kMarks)> s{};
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = {kMarks[i].standIn, kMarks[i].character};
        return s;
    }();
    QTextDocument *doc = document();
    const LogFacts facts = loaded_.value_or(LogFacts{});
    // Line separators in the memo stand for line breaks, unless the log itself held them; the
    // paragraph separators handed over between blocks are the document's paragraph breaks.
    const LogEncoder encoder(
        facts.encoding, {.lineSeparators = !facts.holdsLineSeparator, .paragraphSeparators = true},
        mayHoldMarks() ? std::span<const LogEncoder::StandIn>(standIns)
                       : std::span<const LogEncoder::StandIn>());
    encoder.encode(
        [doc](const auto &piece) {
            // Block by block, each character copied once: a cursor's selection copies twice, and
            // the whole text at once would double the memory that a large log takes.
            static constexpr char16_t kBreak = kParagraphSeparator;
            for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
                if (block != doc->begin())
                    piece(std::u16string_view(&kBreak, 1));
                const QString text = block.text();
                piece(utf16View(text));
            }
        },
        sink);
}

std::string Memo::bytes() const {
    std::string bytes;
    encode([&](std::string_view piece) { bytes.append(piece); });
    return bytes;
}

QString Memo::clipboardText(int from, int to) const {
    // As Qt's own copy gives it, line breaks between and inside paragraphs as LF, but every
    // other character as the memo shows it: Qt's would make no-break spaces plain spaces.
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int start = block.position();
        const int separator = start + block.length() - 1; // where the paragraph break lies
        const int first = std::max(from, start);
        const int last = std::min(to, separator);
        if (first < last)
            text += blockAsLogText(block, mayHoldMarks()).mid(first - start, last - first);
        if (to > separator && separator >= from)
            text += u'\n';
    }
    text.replace(QChar(kLineSeparator), u'\n');
    return text;
}

QMimeData *Memo::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    data->setText(clipboardText(cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

bool Memo::canInsertFromMimeData(const QMimeData *source) const {
    return source != nullptr && QPlainTextEdit::canInsertFromMimeData(source);
}

void Memo::insertFromMimeData(const QMimeData *source) {
    if (!canInsertFromMimeData(source))
        return;
    const QString text = source->text();
    const bool marks = holdsDocumentMarks(utf16View(text));
    if (!marks && !holdsSurrogates(utf16View(text))) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // As Qt's own paste inserts plain text: at the caret, over the selection, one undo step.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(toDocumentText(utf16View(text)));
    cursor.endEditBlock();
    setTextCursor(cursor);
    if (marks)
        showMarks();
    ensureCursorVisible();
}

bool mayChangeOrTakeAll(const QEvent &event) {
    switch (event.type()) {
    case QEvent::KeyPress: {
        const auto &press = static_cast<const QKeyEvent &>(event);
        switch (press.key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
            return false;
        case Qt::Key_End: // to the end of the line; with Ctrl, of the whole text
            return (press.modifiers() & Qt::ControlModifier) != 0;
        default:
            return true;
        }
    }
    case QEvent::InputMethod: { // text committed, or text around the caret replaced
        const auto &input = static_cast<const QInputMethodEvent &>(event);
        return !input.commitString().isEmpty() || input.replacementLength() != 0;
    }
    case QEvent::MouseButtonPress:
        return static_cast<const QMouseEvent &>(event).button() == Qt::MiddleButton;
    case QEvent::Drop:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace ltkw
