#include "logbook/log_printer.h"

#include "core/printlayout.h"
#include "logbook/job_heap.h"
#include "platform/error_report.h"
#include "platform/late_library.h"
#include "platform/logging.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextLayout>

#include <cups/cups.h>

#include <algorithm>
#include <array>
#include <memory>

namespace ltkw {
namespace {

// The few calls of libcups that asking a queue takes, resolved at the first print: linked into
// the viewer, libcups and what it pulls in (TLS, Kerberos, Avahi) were mapped at every start,
// a tenth of its start-up, for printing that most runs never do. Null where there is no libcups.
struct Cups {
    decltype(&cupsGetNamedDest) getNamedDest;
    decltype(&cupsGetOption) getOption;
    decltype(&cupsFreeDests) freeDests;
};
const Cups *cups() {
    return LateLibrary::once<Cups>("libcups.so.2", 0, [](LateLibrary &library, Cups &c) {
        library.resolve(c.getNamedDest, "cupsGetNamedDest");
        library.resolve(c.getOption, "cupsGetOption");
        library.resolve(c.freeDests, "cupsFreeDests");
    });
}

// Asks the scheduler about the queue now. Qt's CUPS engine spools the job into a file and hands
// it over only when the painter ends, and reports nothing when the queue refuses it then; so a
// queue that refuses jobs, or a scheduler or queue gone since the printer was taken, must be
// found before the job starts. Without libcups no queue can be asked, nor printed on.
bool queueAcceptsJobs(const QString &printerName) {
    const Cups *lib = cups();
    if (lib == nullptr)
        return false;
    const qsizetype slash = printerName.indexOf(QLatin1Char('/')); // "queue/instance"
    const QByteArray queue = (slash < 0 ? printerName : printerName.left(slash)).toLocal8Bit();
    const QByteArray instance = slash < 0 ? QByteArray() : printerName.mid(slash + 1).toLocal8Bit();
    const auto free = [lib](cups_dest_t *d) { lib->freeDests(1, d); };
    const std::unique_ptr<cups_dest_t, decltype(free)> dest(
        lib->getNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                          instance.isEmpty() ? nullptr : instance.constData()),
        free);
    if (!dest)
        return false;
    const char *accepting =
        lib->getOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    // A scheduler that does not say counts as accepting: the job then fails or prints as it
    // always did.
    return accepting == nullptr || qstrcmp(accepting, "false") != 0;
}

} // namespace

namespace {

// Which lines of the memo cannot wrap, known without laying them out: a line of printable ASCII
// whose characters' advances, with a pixel to spare for each, fit the memo's text width. Laying
// out every paragraph of a long log took a tenth of its print; lines that may wrap, or that
// hold any other character, are laid out as the memo lays them out.
class UnwrappedLines {
  public:
    explicit UnwrappedLines(const QPlainTextEdit &memo) {
        const QTextDocument *doc = memo.document();
        // The memo lays its paragraphs out at its viewport's width.
        if (qobject_cast<QPlainTextDocumentLayout *>(doc->documentLayout()) == nullptr ||
            memo.lineWrapMode() != QPlainTextEdit::WidgetWidth)
            return;
        room_ = memo.viewport()->width() - 2 * doc->documentMargin();
        const QFontMetricsF metrics(doc->defaultFont());
        for (char16_t c = kFirstPrintable; c <= kLastPrintable; ++c)
            advance_[c - kFirstPrintable] = metrics.horizontalAdvance(QChar(c)) + 1;
    }

    [[nodiscard]] bool cannotWrap(QStringView line) const {
        qreal width = kSpare;
        for (const QChar c : line) {
            const char16_t u = c.unicode();
            if (u < kFirstPrintable || u > kLastPrintable)
                return false;
            width += advance_[u - kFirstPrintable];
            if (width >= room_)
                return false;
        }
        return true;
    }

  private:
    static constexpr char16_t kFirstPrintable = u' ';
    static constexpr char16_t kLastPrintable = u'~';
    static constexpr qreal kSpare = 4;
    qreal room_ = 0; // no room: every line is laid out
    std::array<qreal, kLastPrintable - kFirstPrintable + 1> advance_{};
};

} // namespace

QStringList memoLines(QPlainTextEdit &memo) {
    QStringList lines;
    QTextDocument *doc = memo.document();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    const UnwrappedLines unwrapped(memo);
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QTextLayout *blockLayout = block.layout();
        if (blockLayout == nullptr || blockLayout->lineCount() == 0) {
            // Not laid out yet: a paragraph whose every line cannot wrap shows them as they are.
            const QList<QStringView> parts = QStringView(text).split(QChar::LineSeparator);
            if (std::all_of(parts.begin(), parts.end(),
                            [&](QStringView part) { return unwrapped.cannotWrap(part); })) {
                for (const QStringView part : parts)
                    lines.append(part.toString());
                continue;
            }
        }
        layout->blockBoundingRect(block); // lays the block out if the memo has not yet
        const int count = blockLayout != nullptr ? blockLayout->lineCount() : 0;
        if (count == 0) {
            lines.append(text.left(static_cast<qsizetype>(print::kMaxLineLength)));
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const QTextLine line = blockLayout->lineAt(i);
            QString shown = text.mid(line.textStart(), line.textLength());
            if (shown.endsWith(QChar::LineSeparator))
                shown.chop(1); // the break that ends a line inside a paragraph
            lines.append(shown.left(static_cast<qsizetype>(print::kMaxLineLength)));
        }
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

LogPrinter::LogPrinter() = default;

LogPrinter::~LogPrinter() = default; // QPrinter is complete here

QPrinter &LogPrinter::prepare() {
    if (busy_)
        throw LtkwError(QStringLiteral("Printing in progress"));
    if (printer_ == nullptr) {
        // Qt would quietly write a PDF file when there is no printer; say so instead.
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull() || info.printerName().isEmpty())
            throw LtkwError(QStringLiteral("There is no default printer currently selected"));
        printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    qCDebug(logPrint) << "printing to the queue" << printer_->printerName();
    if (!queueAcceptsJobs(printer_->printerName()))
        throw LtkwError(QStringLiteral("Printer selected is not valid"));
    printer_->setResolution(print::kDotsPerInch);
    printer_->setFullPage(false);
    printer_->setDocName(QString());
    return *printer_;
}

PrintJob::PrintJob(LogPrinter &printer, const QString &fontFamily, const QString &header,
                   QStringList lines, QObject *parent)
    : Job(parent), printer_(printer), lines_(std::move(lines)) {
    QPrinter &device = printer_.prepare();
    heap_ = std::make_unique<JobHeap>();
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&device))
        throw LtkwError(QStringLiteral("Printer selected is not valid"));
    printer_.busy_ = true;
    QFont font(fontFamily);
    font.setPointSize(10);
    // Log lines are plain text: no ligatures or kerning to shape, which halves the painting.
    font.setStyleStrategy(QFont::PreferNoShaping);
    painter_->setFont(font);
    painter_->setPen(Qt::black);
    // Positions name the top of the text; Qt draws from the baseline.
    ascent_ = QFontMetrics(font, &device).ascent();
    const auto headerAt = print::headerPlacement();
    painter_->drawText(headerAt.x, headerAt.y + ascent_, header);
    pages_ = print::paginate(static_cast<std::size_t>(lines_.size()));
}

PrintJob::~PrintJob() {
    // A print is never handed on half: one that is still running is finished first.
    if (painter_ != nullptr && painter_->isActive()) {
        pagesPerSlice_ = pages_.size();
        printSlice();
    }
    printer_.busy_ = false;
}

void PrintJob::start() {
    QMetaObject::invokeMethod(this, &PrintJob::printSlice, Qt::QueuedConnection);
}

void PrintJob::cancel() {
    // Qt's CUPS engine cannot abort a job (QPrinter::abort does nothing there), and half a log
    // on paper is worse than all of it: the rest is printed at once, and the job ends.
    pagesPerSlice_ = pages_.size();
}

void PrintJob::printSlice() {
    if (!painter_->isActive())
        return; // finished already
    QPrinter &device = *printer_.printer_;
    for (std::size_t n = 0; n < pagesPerSlice_ && next_ < pages_.size(); ++n, ++next_) {
        if (next_ > 0)
            device.newPage();
        const print::PageSpan &page = pages_[next_];
        for (std::size_t i = 0; i < page.lineCount; ++i) {
            const std::size_t index = page.firstLine + i;
            const auto at = print::linePlacement(index);
            painter_->drawText(at.x, at.y + ascent_, lines_[static_cast<qsizetype>(index)]);
        }
    }
    emit progressed(next_, pages_.size());
    if (next_ < pages_.size()) {
        QMetaObject::invokeMethod(this, &PrintJob::printSlice, Qt::QueuedConnection);
        return;
    }
    painter_->end(); // hands the job to the spooler
    finish();
}

void PrintJob::finish() {
    if (hasEnded())
        return;
    heap_.reset();
    printer_.busy_ = false;
    end();
}

} // namespace ltkw
