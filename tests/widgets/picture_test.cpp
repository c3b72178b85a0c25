// A picture's transparent colour, at its own size and stretched.

#include "platform/picture.h"

#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Every pixel of the bottom-left pixel's colour shows what lies under a transparent picture;
// the others, and every pixel of a picture that is not transparent, are the picture's.
TEST(Picture, TheTransparentColourShowsWhatLiesUnderIt) {
    const QRgb key = qRgb(255, 255, 255), under = qRgb(200, 30, 30);
    QImage drawing(4, 3, QImage::Format_RGB32);
    drawing.fill(key);
    drawing.setPixel(1, 1, qRgb(0, 0, 255));
    drawing.setPixel(3, 0, qRgb(0, 128, 0));
    drawing.setPixel(0, 0, qRgb(254, 255, 255)); // nearly the colour is not the colour
    const struct {
        bool transparent;
        int scale; // 1: its own size; 2: stretched to twice its size
    } cases[] = {{true, 1}, {true, 2}, {false, 1}, {false, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "transparent " << c.transparent << ", scale " << c.scale);
        QWidget back;
        back.setAutoFillBackground(true);
        QPalette palette = back.palette();
        palette.setColor(QPalette::Window, QColor(under));
        back.setPalette(palette);
        back.resize(20, 20);
        ltkw::Picture picture(&back);
        picture.move(5, 5);
        picture.setPicture(QPixmap::fromImage(drawing));
        picture.setTransparent(c.transparent);
        if (c.scale != 1) {
            picture.setStretch(true);
            picture.resize(drawing.size() * c.scale);
        }
        ASSERT_EQ(picture.size(), drawing.size() * c.scale);
        const QImage shot = back.grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb own = drawing.pixel(x / c.scale, y / c.scale);
                const QRgb expected = c.transparent && own == key ? under : own;
                EXPECT_EQ(shot.pixel(5 + x, 5 + y), expected) << "at " << x << "," << y;
            }
    }
}

} // namespace
