#include "platform/placement.h"
#include "platform/scrolled_client.h"
#include "viewer.h"

#include <QScreen>
#include <QScrollBar>
#include <QStyle>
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

// A bar shows in a direction where the far edge does not fit, and a shown bar takes room from the
// other direction; a hidden bar scrolls nothing, however far the controls reach.
TEST(Placement, TheScrolledClientShowsTheBarsTheFarEdgeNeeds) {
    QWidget window;
    ltkw::ScrolledClient scrolled(&window);
    auto *control = new QWidget(scrolled.client());
    control->setGeometry(0, 0, 594, 700); // reaches beyond the far edge downwards
    const int bar = scrolled.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &scrolled);
    const QSize farEdge(594, 564);
    struct Case {
        const char *what;
        QSize room;
        bool horizontal;
        bool vertical;
    };
    for (const Case &c : {
             Case{"room enough", {800, 600}, false, false},
             Case{"exactly the far edge", {594, 564}, false, false},
             Case{"too narrow", {500, 700}, true, false},
             Case{"too low", {700, 500}, false, true},
             Case{"too low, and so too narrow for the bar", {594 + bar - 1, 500}, true, true},
             Case{"too narrow, and so too low for the bar", {500, 564 + bar - 1}, true, true},
             Case{"both", {300, 200}, true, true},
         }) {
        SCOPED_TRACE(c.what);
        scrolled.resize(c.room);
        scrolled.fitTo(farEdge);
        EXPECT_EQ(scrolled.horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.horizontal);
        EXPECT_EQ(scrolled.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.vertical);
        const QSize view = c.room - QSize(c.vertical ? bar : 0, c.horizontal ? bar : 0);
        // A hidden bar's direction is exactly as large as the view: nothing to scroll there.
        if (!c.horizontal) {
            EXPECT_EQ(scrolled.client()->width(), view.width());
        }
        if (!c.vertical) {
            EXPECT_EQ(scrolled.client()->height(), view.height());
        } else {
            EXPECT_EQ(scrolled.client()->height(), 700);
        }
    }
}

} // namespace
