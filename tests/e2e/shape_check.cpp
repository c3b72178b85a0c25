// Compares what the X server shows of the splash with its stored outline: at LEFT,TOP, every
// pixel inside the outline must be the picture's and every other pixel the backdrop's colour.
// Usage: ltkw_shape_check LEFT TOP OUTLINE.bin SPLASH.png RRGGBB

#include "core/regionstream.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s LEFT TOP OUTLINE SPLASH BACKDROP\n", argv[0]);
        return 2;
    }
    const int left = std::atoi(argv[1]);
    const int top = std::atoi(argv[2]);
    QFile outline(QString::fromLocal8Bit(argv[3]));
    if (!outline.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = outline.readAll();
    const auto read =
        ltkw::region::read(std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                     static_cast<std::size_t>(bytes.size())));
    if (!read.rects)
        return 2;
    const QImage picture(QString::fromLocal8Bit(argv[4]));
    const QRgb backdrop = 0xFF000000u | static_cast<QRgb>(std::strtoul(argv[5], nullptr, 16));
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);

    const int w = 395, h = 303;
    QImage inside(w, h, QImage::Format_Mono);
    inside.fill(0);
    for (const auto &r : *read.rects)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                inside.setPixel(x, y, 1);
    long wrongInside = 0, wrongOutside = 0, insideCount = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb shown = screen.pixel(left + x, top + y) | 0xFF000000u;
            if (inside.pixelIndex(x, y) == 1) {
                ++insideCount;
                wrongInside += shown != (picture.pixel(x, y) | 0xFF000000u);
            } else {
                wrongOutside += shown != backdrop;
            }
        }
    std::printf("inside %ld pixels, %ld differ from the picture; outside %ld differ from the "
                "backdrop\n",
                insideCount, wrongInside, wrongOutside);
    return wrongInside == 0 && wrongOutside == 0 ? 0 : 1;
}
