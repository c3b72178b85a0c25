// Compares what the X server shows of the splash with its outline: at LEFT,TOP, every pixel
// inside the outline must be the picture's and every other pixel the backdrop's colour. On a
// screen scaled by SCALE (default 1) these are the splash's own picture and outline in device
// pixels, made from the 2x drawing as the launcher makes them; then it also names a point
// outside that outline which the 1x outline enlarged pixel by pixel would hold ("stair X Y").
// Usage: ltkw_shape_check LEFT TOP ASSETS RRGGBB [SCALE]   (ASSETS: the launcher's pictures)

#include "core/regionstream.h"
#include "launcher/device_picture.h"
#include "outline_image.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

std::optional<std::vector<ltkw::Rect>> readOutline(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return ltkw::region::read(std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                        static_cast<std::size_t>(bytes.size())))
        .rects;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s LEFT TOP ASSETS BACKDROP [SCALE]\n", argv[0]);
        return 2;
    }
    const int left = std::atoi(argv[1]);
    const int top = std::atoi(argv[2]);
    const QString assets = QString::fromLocal8Bit(argv[3]) + QLatin1Char('/');
    const QRgb backdrop = 0xFF000000u | static_cast<QRgb>(std::strtoul(argv[4], nullptr, 16));
    const double scale = argc == 6 ? std::atof(argv[5]) : 1.0;

    const auto outline1x = readOutline(assets + QStringLiteral("splash_outline.bin"));
    if (!outline1x)
        return 2;
    QImage picture(assets + QStringLiteral("splash.png"));
    std::vector<ltkw::Rect> outline = *outline1x;
    if (scale != 1) {
        const auto outline2x = readOutline(assets + QStringLiteral("splash_outline@2x.bin"));
        if (!outline2x)
            return 2;
        auto device =
            devicePicture(QImage(assets + QStringLiteral("splash@2x.png")), *outline2x, scale);
        picture = device.image;
        outline = std::move(device.outline);
    }
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);

    // The window's size in device pixels, as the X server gives it.
    const int w = static_cast<int>(std::lround(395 * scale));
    const int h = static_cast<int>(std::lround(303 * scale));
    const QImage inside = insideOf(outline, QSize(w, h));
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
    if (scale != 1) {
        const QImage enlarged = insideOf(*outline1x, QSize(395, 303));
        // Whether every 1x pixel that the device pixel overlaps is `value` in the 1x outline.
        auto overlapsAll = [&](int x, int y, int value) {
            const int x0 = static_cast<int>(x / scale),
                      x1 = static_cast<int>((x + 1) / scale - 1e-9);
            const int y0 = static_cast<int>(y / scale),
                      y1 = static_cast<int>((y + 1) / scale - 1e-9);
            for (int fy = y0; fy <= std::min(y1, 302); ++fy)
                for (int fx = x0; fx <= std::min(x1, 394); ++fx)
                    if (enlarged.pixelIndex(fx, fy) != value)
                        return false;
            return true;
        };
        // Every 1x pixel that the device pixel overlaps is in the 1x outline: whichever way an
        // enlargement rounds, it holds that device pixel.
        auto held = [&](int x, int y) {
            return overlapsAll(x, y, 1) && static_cast<int>(x / scale) < 395 &&
                   static_cast<int>(y / scale) < 303;
        };
        // And none of them is: no enlargement holds it.
        auto missed = [&](int x, int y) { return overlapsAll(x, y, 0); };
        long stairs = 0, rims = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (inside.pixelIndex(x, y) == 0 && held(x, y) && stairs++ == 0)
                    std::printf("stair %d %d\n", left + x, top + y);
                if (inside.pixelIndex(x, y) == 1 && missed(x, y) && rims++ == 0)
                    std::printf("rim %d %d\n", left + x, top + y);
            }
        std::printf("device pixels outside the outline that the 1x one enlarged holds: %ld; "
                    "inside it that the enlarged one misses: %ld\n",
                    stairs, rims);
    }
    return wrongInside == 0 && wrongOutside == 0 ? 0 : 1;
}
