#pragma once
// Printing a log: the memo's lines as the memo shows them, laid out by the print layout,
// painted on a printer whose coordinates are pixels of a 600 dpi device.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPlainTextEdit;
class QPrinter;

namespace ltkw {

// The memo's lines after word wrap at its own width, without a last line that is empty; each at
// most 4096 characters.
[[nodiscard]] QStringList memoLines(QPlainTextEdit &memo);

// One printer for the whole run: the system's default printer, taken at the first print.
class LogPrinter {
  public:
    LogPrinter();
    ~LogPrinter();
    LogPrinter(const LogPrinter &) = delete;
    LogPrinter &operator=(const LogPrinter &) = delete;

    // Throws "There is no default printer currently selected", "Printer selected is not
    // valid" (its queue refuses jobs, or it or its scheduler is gone: asked at every print) and
    // "Printing in progress". Failures once the job has started are not reported.
    // `betweenPages` runs after each page; the window lets waiting input through there.
    void print(const QString &fontFamily, const QString &header, const QStringList &lines,
               const std::function<void()> &betweenPages = {});
    [[nodiscard]] bool busy() const { return busy_; }
    [[nodiscard]] QPrinter *printer() const { return printer_.get(); }

  private:
    std::unique_ptr<QPrinter> printer_;
    bool busy_ = false;
};

} // namespace ltkw
