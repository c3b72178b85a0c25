#include "platform/placement.h"
#include "viewer.h"

#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A frame of 5 pixels a side and a title bar of 24, in a work area that a task bar of 26 pixels
// leaves of an 800 x 600 screen.
TEST(Placement, FitInsideMovesTheFrameInAndShrinksItOnlyWhereItIsTooLarge) {
    const QMargins frame(5, 24, 5, 5);
    const QRect area(0, 0, 800, 574);
    struct Case {
        const char *what;
        QRect client;
        QRect fitted;
    };
    for (const Case &c : {
             Case{"within", {100, 100, 300, 200}, {100, 100, 300, 200}},
             Case{"the work area for the client", {0, 0, 800, 574}, {5, 24, 790, 545}},
             Case{"the title bar above the top", {50, 10, 300, 200}, {50, 24, 300, 200}},
             Case{"beyond the right and bottom", {600, 500, 300, 200}, {495, 369, 300, 200}},
             Case{"left of the area", {-100, 100, 300, 200}, {5, 100, 300, 200}},
             Case{"too tall only", {100, 0, 300, 700}, {100, 24, 300, 545}},
         }) {
        SCOPED_TRACE(c.what);
        const QRect fitted = ltkw::fitInside(c.client, frame, area);
        EXPECT_EQ(fitted, c.fitted);
        EXPECT_TRUE(area.contains(fitted.marginsAdded(frame)));
    }
}

// Restored from maximised to a geometry whose frame lies above the work area (where the window
// manager put the geometry the window was given before it was maximised), the window moves its
// frame into the work area.
TEST(Placement, TheRestoredViewerFitsTheWorkArea) {
    TLog1 w;
    const QRect area = w.screen()->availableGeometry();
    const QSize size(300, 200);
    w.setGeometry(QRect(area.topLeft() + QPoint(100, -50), size));
    w.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() != size; }));
    w.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return w.windowState() == Qt::WindowNoState && w.size() == size &&
               area.contains(w.frameGeometry());
    })) << "frame at "
        << w.frameGeometry().x() << "," << w.frameGeometry().y() << " " << w.frameGeometry().width()
        << "x" << w.frameGeometry().height();
}

} // namespace
