#pragma once
// Printing a log: the memo's lines as the memo shows them, laid out by the print layout,
// painted on a printer whose coordinates are pixels of a 600 dpi device.

#include "core/printlayout.h"
#include "logbook/job.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPlainTextEdit;
class QPrinter;

namespace ltkw {

// The memo's lines after word wrap at its own width, without a last line that is empty; each at
// most 4096 characters.
[[nodiscard]] QStringList memoLines(QPlainTextEdit &memo);

class JobHeap;

// One printer for the whole run: the system's default printer, taken at the first print.
class LogPrinter {
  public:
    LogPrinter();
    ~LogPrinter();
    LogPrinter(const LogPrinter &) = delete;
    LogPrinter &operator=(const LogPrinter &) = delete;

    // The printer made ready for a job. Throws "There is no default printer currently selected",
    // "Printer selected is not valid" (its queue refuses jobs, or it or its scheduler is gone:
    // asked at every print) and "Printing in progress".
    [[nodiscard]] QPrinter &prepare();
    [[nodiscard]] bool busy() const { return busy_; }
    [[nodiscard]] QPrinter *printer() const { return printer_.get(); }

  private:
    friend class PrintJob;
    std::unique_ptr<QPrinter> printer_;
    bool busy_ = false;
};

// A print on the run's printer, page by page in slices on the event loop, so that the window
// answers between them. Failures once the job has started are not reported, as the spooler's
// own are not. Cancelled (the window closed, Stop), it finishes first: the rest of its pages at
// once, since a print cannot be taken back from Qt's CUPS engine once begun.
class PrintJob : public Job {
    Q_OBJECT
  public:
    // Throws as LogPrinter::prepare, before a page is drawn.
    PrintJob(LogPrinter &printer, const QString &fontFamily, const QString &header,
             QStringList lines, QObject *parent);
    ~PrintJob() override;

    void start();
    void cancel() override;
    // Pages drawn in one slice: tests make it small to act between pages.
    void setPagesPerSlice(std::size_t pages) { pagesPerSlice_ = pages; }

  private:
    void printSlice();
    void finish();

    LogPrinter &printer_;
    std::unique_ptr<JobHeap> heap_; // the engine's page buffers stay from one page to the next
    std::unique_ptr<QPainter> painter_;
    QStringList lines_;
    std::vector<print::PageSpan> pages_;
    std::size_t next_ = 0; // the next page to draw
    std::size_t pagesPerSlice_ = 8;
    int ascent_ = 0;
};

} // namespace ltkw
