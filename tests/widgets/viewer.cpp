#include "viewer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace ltkw::test {

void showViewer(TLog1 &w, QSize size) {
    w.resize(size);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    // The window builds the content panel's controls once it has painted the list view.
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.findChild<ltkw::Memo *>("Memo1") != nullptr; }));
}

ShownViewer::ShownViewer(const Logs &logs, QSize size) {
    for (const auto &[name, bytes] : logs)
        wd.write(QStringLiteral("Logboek/") + name, bytes);
    w = std::make_unique<TLog1>();
    showViewer(*w, size);
}

bool waitUntilLoaded(const TLog1 &w) {
    // The event loop runs as the program's does: a load takes a slice each turn (its timer wakes
    // the loop at once), and a wait that slept between turns would stretch a load of many small
    // slices a hundredfold.
    const QDeadlineTimer deadline(60000);
    QTimer wake; // a load that stopped turning would otherwise leave the wait asleep for good
    wake.start(100);
    while (w.loading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return !w.loading();
}

void ShownViewer::open(int row) const {
    clickRow(*fileList(*w), row);
    if (!waitUntilLoaded(*w))
        ADD_FAILURE() << "the log in row " << row << " did not come in whole";
}

void ShownViewer::click(const char *buttonName) const {
    QTest::mouseClick(button(*w, buttonName), Qt::LeftButton, {}, QPoint(5, 5));
    // A deletion or a print runs as a job of the window: its outcome is there once it ends.
    if (!waitUntilIdle())
        ADD_FAILURE() << "what " << buttonName << " started did not end";
}

bool ShownViewer::waitUntilIdle() const {
    return QTest::qWaitFor([this] { return !w->busy(); }, 60000);
}

} // namespace ltkw::test
