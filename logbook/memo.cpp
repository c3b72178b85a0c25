#include "logbook/memo.h"

#include "core/logdecoder.h"
#include "core/logencoder.h"
#include "core/logencoding.h"
#include "core/logfile.h"
#include "logbook/job_heap.h"
#include "platform/text_view.h"

#include <QMimeData>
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

} // namespace

Memo::~Memo() = default;

LogFacts Memo::load(LogFile &log, const LogFacts &assumed) {
    // The log is decoded into a new document as it is read; a pass that finds the log to be
    // other than assumed starts a new one. The memo takes the document only once it is whole:
    // a failure leaves the memo as it was.
    const TextHeap heap; // the document's text grows in place
    std::unique_ptr<QTextDocument> document;
    std::optional<QTextCursor> cursor;
    std::optional<LogDecoder> decoder;
    bool holdsMarks = false;
    LogFacts facts;
    try {
        facts = log.readAs(assumed, [&](const LogFacts &as) {
            cursor.reset();
            document = newDocument(); // the last pass's document goes first
            cursor.emplace(document.get());
            cursor->beginEditBlock();
            decoder.emplace(as.encoding, as.holdsLineSeparator ? 1 : kLinesPerParagraph);
            holdsMarks = false;
            return [&](std::string_view slice) {
                const std::u16string_view piece = decoder->decode(slice);
                if (decoder->pieceHoldsDocumentMarks()) {
                    holdsMarks = true;
                    cursor->insertText(toDocumentText(piece));
                } else {
                    cursor->insertText(rawQString(piece));
                }
                // What the growing text left free goes back as the load goes on: the memory a
                // load takes stays near what its document holds.
                TextHeap::giveBackFreed();
            };
        });
    } catch (...) {
        // What the failed read built goes back now, not once another log is shown.
        cursor.reset();
        document.reset();
        TextHeap::giveBackFree();
        throw;
    }
    cursor->endEditBlock();
    cursor.reset();
    document->setUndoRedoEnabled(true);
    document->setModified(false);
    showDocument(std::move(document), facts, holdsMarks);
    return facts;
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

void Memo::showDocument(std::unique_ptr<QTextDocument> document, const LogFacts &facts,
                        bool holdsMarks) {
    // Wrapping between words costs time in the square of a word's length: a line of thousands
    // of characters without a space would hold the window for minutes. Such a log wraps
    // anywhere instead. The mode must be in place before the memo lays the document out.
    constexpr std::size_t kLongestWordToWrapBetween = 1000;
    const auto wrap = facts.longestUnbrokenRun > kLongestWordToWrapBetween
                          ? QTextOption::WrapAnywhere
                          : QTextOption::WrapAtWordBoundaryOrAnywhere;
    // The memo applies its own wrap mode to every document it holds, and lays the document out
    // again when the mode changes. The mode changes while the memo holds an empty stand-in:
    // on the old document a mode that wraps between words takes minutes for a log of one huge
    // word, and so it would on the new one.
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(wrap);
    document->setDefaultTextOption(option);
    QTextDocument *old = this->document();
    const bool oldIsOurs = old->parent() == this; // the memo frees only the one it made
    // The marks on screen are cursors into the old document, which the editor keeps across a
    // change of document and measures when it is next given marks: they go while it lives.
    setExtraSelections({});
    setDocument(nullptr);
    setWordWrapMode(wrap);
    document->setParent(this);
    setDocument(document.release());
    if (oldIsOurs)
        delete old;
    TextHeap::giveBackFree(); // the old document's text, and what the load left free
    // Followed lines and the user's edits may have the text leave its block too.
    connect(this->document(), &QTextDocument::contentsChanged, this, &TextHeap::giveBackFreed);
    moveCursor(QTextCursor::Start);
    loaded_ = facts;
    marked_ = nullptr;
    if (holdsMarks)
        showMarks();
    if (!facts.holdsLineSeparator)
        estimateScrollRange(kLinesPerParagraph);
}

void Memo::estimateScrollRange(std::size_t linesPerParagraph) {
    // The memo's scroll range counts the screen lines of the paragraphs laid out so far and one
    // for each paragraph not yet laid out, so it would grow sixty-fold as a long log is
    // scrolled through. Every paragraph is given its screen lines at once instead: its log
    // lines times the screen lines per log line of the first paragraph, laid out now. For the
    // even lines of a log that is exact; a paragraph laid out later corrects its own count.
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document()->documentLayout());
    const QTextBlock first = document()->firstBlock();
    if (layout == nullptr || document()->blockCount() < 2)
        return;
    layout->ensureBlockLayout(first);
    const double screenLinesPerLine = first.lineCount() / static_cast<double>(linesPerParagraph);
    const QTextBlock last = document()->lastBlock();
    for (QTextBlock block = first.next(); block.isValid(); block = block.next()) {
        // Every paragraph but the last holds the full number of log lines.
        const std::size_t lines =
            block == last ? static_cast<std::size_t>(block.text().count(QChar(kLineSeparator))) + 1
                          : linesPerParagraph;
        block.setLineCount(std::max(
            1, static_cast<int>(std::lround(static_cast<double>(lines) * screenLinesPerLine))));
    }
    emit layout->documentSizeChanged(layout->documentSize());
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

} // namespace ltkw
