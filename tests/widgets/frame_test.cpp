/*
 * Checks a bevelled, clickable frame widget by setting its properties, rendering it off screen and
 * comparing single pixels, and by sending it mouse events. The painting tests mostly go through a
 * fixture that puts the frame on a coloured parent, so that a pixel the frame leaves unpainted can
 * be told from one it fills. Small generated bitmaps with a marked corner show where drawing
 * starts. The tests share no state: each builds its own widgets. Just the double click and
 * alignment tests show a window.
 */
#include "logbook/Frame3ds.h"
#include "platform/error_report.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The pixel at the top left gets its own colour, so a test can see where each copy of the bitmap
// begins. Passing the same colour twice gives a plain bitmap.
QPixmap solid(int w, int h, QColor colour, QColor corner) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    image.setPixelColor(0, 0, corner);
    return QPixmap::fromImage(image);
}

// A frame on a green 300 x 300 parent. The bevel is switched off so that edge pixels show the
// background under test; border tests switch it on again. The frame is a child made with new, so
// the parent deletes it, and the parent member must stay declared before the pointer because the
// frame's constructor needs it.
struct Host {
    QWidget parent;
    TFrame *frame;
    Host() : frame(new TFrame(&parent)) {
        parent.resize(300, 300);
        parent.setAutoFillBackground(true);
        QPalette p = parent.palette();
        p.setColor(QPalette::Window, Qt::green);
        parent.setPalette(p);
        frame->setBorderStyle(TFrame::BevelStyle::None);
    }
    // Grabs the parent rather than the frame, so green appears wherever the frame paints nothing.
    // Coordinates are the parent's; they match the frame's own as long as the frame stays at 0, 0.
    QImage shot() { return parent.grab().toImage(); }
};

TEST(Frame, Defaults) {
    QWidget parent;
    // Declared after the parent, so it is destroyed first and leaves the parent's child list. In
    // the other order the parent would delete an object that lives on the stack.
    TFrame frame(&parent);
    EXPECT_EQ(frame.size(), QSize(60, 22));
    EXPECT_EQ(frame.alignment(), TFrame::Alignment::Center);
    EXPECT_EQ(frame.border(), 1);
    EXPECT_EQ(frame.borderStyle(), TFrame::BevelStyle::Raised);
    EXPECT_EQ(frame.attach(), TFrame::Attach::None);
    EXPECT_FALSE(frame.actived());
    EXPECT_TRUE(frame.activeBitmap().isNull());
    EXPECT_TRUE(frame.caption().isEmpty());
    EXPECT_EQ(frame.font().family(), QStringLiteral("Arial"));
}

// The second palette change is what proves the rule: after an explicit magenta the parent's new
// colour no longer reaches the frame.
TEST(Frame, ColourFollowsTheParentUntilSet) {
    QWidget parent;
    QPalette p = parent.palette();
    p.setColor(QPalette::Window, QColor(1, 2, 3));
    parent.setPalette(p);
    TFrame frame(&parent);
    EXPECT_EQ(frame.color(), QColor(1, 2, 3));
    frame.setColor(Qt::magenta);
    p.setColor(QPalette::Window, QColor(4, 5, 6));
    parent.setPalette(p);
    EXPECT_EQ(frame.color(), QColor(Qt::magenta));
}

// The parent gets its font before the frame exists, so this covers inheritance at construction.
TEST(Frame, FontDoesNotFollowTheParent) {
    QWidget parent;
    QFont big(QStringLiteral("Liberation Serif"));
    big.setPointSize(30);
    parent.setFont(big);
    TFrame frame(&parent);
    EXPECT_EQ(frame.font().family(), QStringLiteral("Arial"));
    EXPECT_NE(frame.font().pointSize(), 30);
}

// The setter stores the value before it asks for the repaint, so the error leaves the new value in
// place: the border reads 4 although the call threw.
TEST(Frame, RepaintAtOnceWithoutParentFailsAndKeepsTheValue) {
    TFrame frame;
    frame.setObjectName(QStringLiteral("Frame9"));
    try {
        frame.setActived(true);
        FAIL() << "no error";
    } catch (const ltkw::LtkwError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Control 'Frame9' has no parent window"));
    }
    EXPECT_TRUE(frame.actived());
    EXPECT_THROW(frame.setBorder(4), ltkw::LtkwError);
    EXPECT_EQ(frame.border(), 4);
    // Settings that do not repaint at once need no parent.
    EXPECT_NO_THROW(frame.setInActiveBitmap(solid(4, 4, Qt::red, Qt::red)));
    EXPECT_NO_THROW(frame.setCaption(QStringLiteral("x")));
}

// Zero and negative widths are ignored rather than clamped, so the earlier 3 survives both calls.
TEST(Frame, BorderKeepsOnlyPositiveWidths) {
    QWidget parent;
    TFrame frame(&parent);
    frame.setBorder(3);
    frame.setBorder(0);
    EXPECT_EQ(frame.border(), 3);
    frame.setBorder(-2);
    EXPECT_EQ(frame.border(), 3);
}

// The state is recorded inside the handler. The first true shows that the switch comes before the
// signal, the second that another click does not toggle the frame back.
TEST(Frame, ClickSwitchesToTheActiveLookBeforeOnClick) {
    QWidget parent;
    TFrame frame(&parent);
    std::vector<bool> activeAtClick;
    QObject::connect(&frame, &TFrame::OnClick, [&] { activeAtClick.push_back(frame.actived()); });
    QTest::mouseClick(&frame, Qt::LeftButton);
    QTest::mouseClick(&frame, Qt::LeftButton);
    EXPECT_EQ(activeAtClick, (std::vector<bool>{true, true}));
    EXPECT_TRUE(frame.actived());
}

TEST(Frame, BackgroundRules) {
    const QColor red(255, 0, 0), blue(0, 0, 255), grey(90, 90, 90);
    { // no active bitmap: the colour, even inactive with an inactive bitmap
        Host h;
        h.frame->setGeometry(0, 0, 40, 40);
        h.frame->setColor(grey);
        h.frame->setInActiveBitmap(solid(8, 8, red, red));
        EXPECT_EQ(h.shot().pixelColor(20, 20), grey);
    }
    { // inactive with an active bitmap but no inactive one: nothing, the parent shows
        Host h;
        h.frame->setGeometry(0, 0, 40, 40);
        h.frame->setActiveBitmap(solid(8, 8, red, red));
        EXPECT_EQ(h.shot().pixelColor(20, 20), QColor(Qt::green));
    }
    { // active and smaller: tiled, rows and columns from the top-left corner
        Host h;
        // A 10-pixel tile on a 25-pixel frame starts at 0, 10 and 20, and the last one is cut off
        // at 25. Blue corners are therefore expected at those multiples, red between them.
        h.frame->setGeometry(0, 0, 25, 25);
        h.frame->setActived(true);
        h.frame->setActiveBitmap(solid(10, 10, red, blue));
        const QImage shot = h.shot();
        for (const QPoint tile :
             {QPoint(0, 0), QPoint(10, 0), QPoint(20, 0), QPoint(0, 20), QPoint(20, 20)})
            EXPECT_EQ(shot.pixelColor(tile), blue) << tile.x() << "," << tile.y();
        EXPECT_EQ(shot.pixelColor(5, 5), red);
        EXPECT_EQ(shot.pixelColor(30, 30), QColor(Qt::green)); // clipped to the control
    }
    { // active and as large as the control: drawn once
        Host h;
        h.frame->setGeometry(0, 0, 20, 20);
        h.frame->setActived(true);
        h.frame->setActiveBitmap(solid(20, 20, red, blue));
        EXPECT_EQ(h.shot().pixelColor(0, 0), blue);
        EXPECT_EQ(h.shot().pixelColor(10, 10), red);
    }
}

// Counts the pixels that differ from the ground colour, so the blended edges of smoothed text
// count as ink too.
int inkPixels(const QImage &image, QColor ground) {
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixelColor(x, y) != ground;
    return ink;
}

// With no bevel and a white ground, the caption is the one source of ink. Six pixels of height are
// too few for the text, forty are enough.
TEST(Frame, CaptionShowsOnlyWhenTheFrameIsTallEnough) {
    const QColor white(255, 255, 255);
    Host h;
    h.frame->setColor(white);
    h.frame->setCaption(QStringLiteral("WWW"));
    h.frame->setGeometry(0, 0, 80, 6);
    EXPECT_EQ(inkPixels(h.frame->grab().toImage(), white), 0);
    h.frame->setGeometry(0, 0, 80, 40);
    EXPECT_GT(inkPixels(h.frame->grab().toImage(), white), 0);
}

TEST(Frame, RaisedBorderUsesLightTopLeftAndDarkBottomRight) {
    Host h;
    h.frame->setGeometry(0, 0, 40, 30);
    h.frame->setColor(Qt::white);
    h.frame->setBorderStyle(TFrame::BevelStyle::Raised);
    const QImage shot = h.frame->grab().toImage();
    const QPalette p = h.frame->palette();
    const QRgb light = p.color(QPalette::Light).rgb(), dark = p.color(QPalette::Dark).rgb();
    // If the palette gave both edges the same colour, the comparisons below could not tell raised
    // from lowered.
    ASSERT_NE(light, dark);
    EXPECT_EQ(shot.pixel(0, 10), light);
    EXPECT_EQ(shot.pixel(10, 0), light);
    // On a 40 x 30 frame the last column is 39 and the last row 29.
    EXPECT_EQ(shot.pixel(39, 10), dark);
    EXPECT_EQ(shot.pixel(10, 29), dark);
    h.frame->setBorderStyle(TFrame::BevelStyle::Lowered);
    EXPECT_EQ(h.frame->grab().toImage().pixel(0, 10), dark);
}

} // namespace

namespace {

// The partial border, pixel by pixel, with a one-pixel pen: each polyline paints every point
// but its last, so the attached side stays open.
TEST(Frame, PartialBorderPixels) {
    struct Case {
        TFrame::Attach side;
        // Expected codes per edge. Corners appear in two strings: for Left, the final S of the top
        // and the first S of the right are both pixel 9, 0.
        const char *top, *right, *bottom, *left;
    };
    // On a 10 x 6 frame: r = 9, b = 5. Each string gives the colours along one edge (F first,
    // S second, - none), top and bottom from left to right, right and left from top to bottom.
    const Case cases[] = {
        {TFrame::Attach::Left, "FFFFFFFFFS", "SSSSSS", "SSSSSSSSSS", "F----S"},
        {TFrame::Attach::Right, "FFFFFFFFF-", "-----S", "SSSSSSSSSS", "FFFFFS"},
        {TFrame::Attach::Top, "---------S", "SSSSSS", "SSSSSSSSSS", "-FFFFS"},
        {TFrame::Attach::Bottom, "FFFFFFFFFS", "SSSSS-", "F---------", "FFFFFF"},
    };
    for (const Case &c : cases) {
        Host host;
        host.frame->resize(10, 6);
        host.frame->setColor(Qt::blue);
        host.frame->setBorderStyle(TFrame::BevelStyle::Raised);
        host.frame->setAttach(c.side);
        const QImage shot = host.shot();
        const QColor f = host.frame->palette().color(QPalette::Light);
        // Blue is the frame's own background, so it means no line was drawn. Any colour other than
        // that and the light one counts as S.
        auto code = [&](int x, int y) {
            const QColor got = shot.pixelColor(x, y);
            return got == f ? 'F' : got == QColor(Qt::blue) ? '-' : 'S';
        };
        std::string top, right, bottom, left;
        for (int x = 0; x < 10; ++x) {
            top += code(x, 0);
            bottom += code(x, 5);
        }
        for (int y = 0; y < 6; ++y) {
            right += code(9, y);
            left += code(0, y);
        }
        // A scoped enum has no stream output, so the failure message prints its number.
        const int side = static_cast<int>(c.side);
        EXPECT_EQ(top, c.top) << "attach " << side;
        EXPECT_EQ(right, c.right) << "attach " << side;
        EXPECT_EQ(bottom, c.bottom) << "attach " << side;
        EXPECT_EQ(left, c.left) << "attach " << side;
    }
}

// The caption is clipped to its one-line box: a second line that falls below it is not drawn.
TEST(Frame, ACaptionIsClippedToItsBox) {
    Host host;
    host.frame->setColor(Qt::white);
    host.frame->resize(200, 80);
    QFont font = host.frame->font();
    font.setPixelSize(20);
    host.frame->setFont(font);
    host.frame->setCaption(QStringLiteral("WWWW\nWWWW"));
    const QImage shot = host.shot();
    const int lineHeight = QFontMetrics(font).height();
    // The box is one line high and centred vertically. With a line height of 24, for example, it
    // starts at (80 - 24) / 2 = 28 and ends at 52, so ink in row 52 or lower would come from the
    // second line.
    const int boxBottom = (80 - lineHeight) / 2 + lineHeight;
    int inked = 0, inkedBelow = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x)
            if (shot.pixelColor(x, y) != QColor(Qt::white))
                (y < boxBottom ? inked : inkedBelow)++;
    EXPECT_GT(inked, 0);
    EXPECT_EQ(inkedBelow, 0);
}

// A double click runs the click once: the second press and release only press.
TEST(Frame, ADoubleClickClicksOnce) {
    Host host;
    // The clicks go through the native window handle, which exists once the parent has been shown.
    host.parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.parent));
    QSignalSpy clicks(host.frame, &TFrame::OnClick);
    // As the window system delivers it: press, release, press (a double click), release.
    QTest::mouseDClick(host.parent.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    // The delay of 1000 ms keeps this press from being joined to the previous ones as another
    // double click, so it counts as a fresh click.
    QTest::mouseClick(host.parent.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5), 1000);
    EXPECT_EQ(clicks.count(), 2);
}

// Align places the frame against its parent's sides and keeps it there as the parent resizes.
TEST(Frame, AlignFollowsTheParent) {
    Host host;
    host.parent.show(); // a hidden widget hears of its new size only when shown
    EXPECT_EQ(host.frame->align(), TFrame::Align::None);
    // Without alignment a resize of the parent must leave the geometry alone.
    host.frame->setGeometry(10, 10, 50, 20);
    host.parent.resize(300, 200);
    EXPECT_EQ(host.frame->geometry(), QRect(10, 10, 50, 20));
    struct Case {
        TFrame::Align align;
        QRect expected;
    };
    for (const Case &c :
         {Case{TFrame::Align::Top, {0, 0, 400, 20}}, Case{TFrame::Align::Bottom, {0, 280, 400, 20}},
          Case{TFrame::Align::Left, {0, 0, 50, 300}}, Case{TFrame::Align::Right, {350, 0, 50, 300}},
          Case{TFrame::Align::Client, {0, 0, 400, 300}}}) {
        // Alignment is cleared first so that each case starts from the same 50 x 20 frame, not
        // from the size the previous case stretched it to.
        host.frame->setAlign(TFrame::Align::None);
        host.parent.resize(300, 200);
        host.frame->setGeometry(10, 10, 50, 20);
        host.frame->setAlign(c.align);
        // The parent grows after the alignment is set, so the result shows that the frame follows.
        // The size across the docked side is kept: Bottom lands at y = 300 - 20 = 280, Right at x
        // = 400 - 50 = 350.
        host.parent.resize(400, 300);
        EXPECT_EQ(host.frame->geometry(), c.expected) << static_cast<int>(c.align);
    }
}

} // namespace
