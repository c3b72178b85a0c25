// Draws every picture of the two programs and derives the splash outline from the splash.
// The output is deterministic (a fixed random seed), so running it again gives the same files.

#include "core/regionstream.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Pictures are drawn once at 1x and once at 2x (file@2x.png): the same drawing in logical
// coordinates on an image with twice the pixels, for screens scaled by two.
int g_scale = 1;

QFont arial(int pixels, bool bold, bool italic = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

bool save(const QImage &image, QString path) {
    if (image.devicePixelRatio() > 1)
        path.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

QImage parchment() {
    // A light-orange fibrous texture that tiles: the noise wraps at the edges.
    constexpr int size = 128;
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double grid[17][17];
    for (auto &row : grid)
        for (double &v : row)
            v = unit(rng);
    auto noise = [&](double x, double y, int cells) {
        const double fx = x * cells / size, fy = y * cells / size;
        const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        const double tx = fx - x0, ty = fy - y0;
        auto at = [&](int gx, int gy) { return grid[gy % cells][gx % cells]; };
        const double a = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
        const double b = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
        return a * (1 - ty) + b * ty;
    };
    QVector<QRgb> palette;
    for (int i = 0; i < 16; ++i)
        palette.append(qRgb(255 - i / 2, 236 - i * 2, 196 - i * 4));
    QImage image(size, size, QImage::Format_Indexed8);
    image.setColorTable(palette);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double fibre = 0.5 + 0.5 * std::sin((x + 7 * noise(x, y, 8)) * 0.35);
            double v = 0.55 * noise(x, y, 4) + 0.3 * noise(x, y, 16) + 0.15 * fibre;
            v += (unit(rng) - 0.5) * 0.12;
            const int index = std::clamp(static_cast<int>(v * 16), 0, 15);
            image.setPixel(x, y, static_cast<uint>(index));
        }
    if (g_scale == 1)
        return image;
    // A texture: each of its pixels becomes a block of pixels.
    QImage scaled = image.scaled(size * g_scale, size * g_scale);
    scaled.setDevicePixelRatio(g_scale);
    return scaled;
}

QImage canvas(int w, int h, QColor ground = Qt::white) {
    QImage image(w * g_scale, h * g_scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(g_scale);
    image.fill(ground);
    return image;
}

QImage titleLogo() {
    QImage image = canvas(264, 52);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    QPainterPath text;
    text.addText(6, 30, arial(30, true, true), QStringLiteral("Letterkwast"));
    QLinearGradient fill(0, 4, 0, 32);
    fill.setColorAt(0, QColor(40, 90, 200));
    fill.setColorAt(1, QColor(10, 40, 130));
    p.setPen(QPen(QColor(250, 150, 30), 2));
    p.setBrush(fill);
    p.drawPath(text);
    p.setPen(QColor(200, 80, 20));
    p.setFont(arial(12, true));
    p.drawText(QRect(186, 8, 76, 24), Qt::AlignCenter, QStringLiteral("Kiem"));
    p.end();
    // An 8-bit picture, as the window description holds it.
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

QImage badge(int w, int h, QColor colour, const QString &top, const QString &bottom) {
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), 2));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(3, 3, w - 6, h - 6), 12, 12);
    p.setPen(Qt::white);
    p.setFont(arial(h / 4, true));
    p.drawText(QRect(0, 6, w, h / 2), Qt::AlignCenter, top);
    p.setFont(arial(h / 6, false, true));
    p.drawText(QRect(0, h / 2, w, h / 2 - 6), Qt::AlignCenter, bottom);
    return image;
}

QImage bullet() {
    // Black ground: the bottom-left colour is the transparent one.
    QImage image = canvas(21, 21, Qt::black);
    QPainter p(&image);
    QLinearGradient fill(0, 2, 0, 19);
    fill.setColorAt(0, QColor(120, 220, 90));
    fill.setColorAt(1, QColor(20, 130, 30));
    p.setPen(QColor(10, 90, 20));
    p.setBrush(fill);
    p.drawRect(3, 3, 14, 14);
    return image;
}

QImage buttonFace(int w, int h, QColor top, QColor bottom, QColor ink, const QString &word) {
    QImage image = canvas(w, h, Qt::transparent);
    image = image.convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillRect(QRect(0, 0, w, h), fill);
    p.setPen(top.lighter(130));
    p.drawLine(0, 0, w - 1, 0);
    p.drawLine(0, 0, 0, h - 1);
    p.setPen(bottom.darker(150));
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.setPen(ink);
    p.setFont(arial(17, true));
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, word);
    return image;
}

// The programs' icon at `size` pixels: an orange ellipse with a blue L; the log book viewer's
// carries a small ruled page in its lower right corner.
QImage icon(int size, bool logbook) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0); // drawn on a 64-pixel grid
    p.setPen(QPen(QColor(150, 70, 10), 3));
    p.setBrush(QColor(250, 150, 40));
    p.drawEllipse(QRectF(4, 8, 56, 48));
    p.setPen(QColor(20, 50, 150));
    p.setFont(arial(34, true, true));
    p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("L"));
    if (logbook) {
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.setBrush(QColor(255, 255, 245));
        p.drawRect(QRectF(38, 36, 22, 26));
        for (int line = 0; line < 4; ++line)
            p.drawLine(QPointF(42, 42 + 5 * line), QPointF(56, 42 + 5 * line));
    }
    return image;
}

// Letters along the top of an ellipse, each turned to follow the curve.
void archedText(QPainter &p, QPointF centre, double rx, double ry, const QString &text,
                const QFont &font) {
    const QFontMetricsF metrics(font);
    const double total = metrics.horizontalAdvance(text);
    double along = -total / 2;
    p.setFont(font);
    for (const QChar c : text) {
        const double advance = metrics.horizontalAdvance(c);
        const double angle = (along + advance / 2) / rx; // radians from the top
        const QPointF at(centre.x() + rx * std::sin(angle), centre.y() - ry * std::cos(angle));
        p.save();
        p.translate(at);
        p.rotate(angle * 180 / M_PI * (ry / rx));
        p.drawText(QPointF(-advance / 2, 0), QString(c));
        p.restore();
        along += advance;
    }
}

QImage splash() {
    QImage image(400 * g_scale, 300 * g_scale, QImage::Format_RGB888);
    image.setDevicePixelRatio(g_scale);
    image.fill(Qt::white);
    QPainter p(&image);
    // No anti-aliasing: the outline keeps every pixel that is not white, so soft edges would
    // leave near-white fringes inside it.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);

    // The orange ellipse with its rim.
    const QRectF ellipse(110, 62, 268, 200);
    p.setPen(QPen(QColor(170, 70, 0), 4));
    p.setBrush(QColor(250, 150, 40));
    p.drawEllipse(ellipse);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 185, 90));
    p.drawEllipse(ellipse.adjusted(24, 18, -24, -18));

    // The title arched over the ellipse.
    p.setPen(QColor(20, 50, 150));
    archedText(p, QPointF(244, 172), 150, 118, QStringLiteral("Letterkwast"), arial(34, true));

    // The edition line beneath.
    p.setPen(QColor(120, 40, 0));
    p.setFont(arial(15, true, true));
    p.drawText(QRectF(140, 236, 208, 22), Qt::AlignCenter, QStringLiteral("Kiem - editie 1"));

    // Two logos inside the ellipse.
    p.setPen(QPen(QColor(20, 90, 40), 2));
    p.setBrush(QColor(60, 160, 80));
    p.drawRoundedRect(QRectF(160, 120, 74, 46), 8, 8);
    p.setPen(QColor(240, 250, 240));
    p.setFont(arial(12, true));
    p.drawText(QRectF(160, 122, 74, 22), Qt::AlignCenter, QStringLiteral("uitgeverij"));
    p.setFont(arial(11, false, true));
    p.drawText(QRectF(160, 142, 74, 22), Qt::AlignCenter, QStringLiteral("leren"));
    p.setPen(QPen(QColor(90, 20, 110), 2));
    p.setBrush(QColor(150, 70, 180));
    p.drawEllipse(QRectF(256, 118, 64, 50));
    p.setPen(QColor(250, 240, 250));
    p.setFont(arial(12, true));
    p.drawText(QRectF(256, 118, 64, 50), Qt::AlignCenter, QStringLiteral("studio"));

    // The standing blue figure with a paint brush.
    p.setPen(QPen(QColor(10, 30, 110), 2));
    p.setBrush(QColor(50, 100, 220));
    p.drawEllipse(QRectF(50, 40, 46, 46));             // head
    p.drawRoundedRect(QRectF(44, 88, 58, 92), 18, 18); // body
    p.drawRoundedRect(QRectF(48, 178, 18, 80), 8, 8);  // legs
    p.drawRoundedRect(QRectF(80, 178, 18, 80), 8, 8);
    p.drawRoundedRect(QRectF(30, 96, 16, 70), 8, 8); // arms
    p.drawRoundedRect(QRectF(100, 92, 40, 16), 8, 8);
    p.drawEllipse(QRectF(40, 252, 30, 14)); // feet
    p.drawEllipse(QRectF(78, 252, 30, 14));
    p.setBrush(QColor(255, 255, 240));
    p.setPen(QPen(QColor(10, 30, 110), 1));
    p.drawEllipse(QRectF(60, 54, 10, 10)); // eyes
    p.drawEllipse(QRectF(76, 54, 10, 10));
    p.setPen(QPen(QColor(120, 70, 20), 5)); // the brush
    p.drawLine(QPointF(136, 100), QPointF(144, 82));
    p.setPen(QPen(QColor(200, 40, 40), 2));
    p.setBrush(QColor(230, 60, 60));
    p.drawEllipse(QRectF(137, 68, 14, 16));

    // What the splash is doing.
    p.setPen(QColor(30, 30, 30));
    p.setFont(arial(14, true, true));
    p.drawText(QPointF(34, 286), QStringLiteral("wordt geladen..."));
    p.end();
    return image;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets");
    const QString lb = root + QStringLiteral("/logbook/");
    const QString la = root + QStringLiteral("/launcher/");
    QDir().mkpath(lb);
    QDir().mkpath(la);

    const QColor ink(255, 255, 255);
    bool ok = true;
    for (const int scale : {1, 2}) {
        g_scale = scale;
        ok = ok && save(parchment(), lb + "parchment.png") && save(titleLogo(), lb + "title.png") &&
             save(badge(128, 78, QColor(150, 70, 180), "studio", "beeld en geluid"),
                  lb + "studio.png") &&
             save(badge(236, 86, QColor(60, 160, 80), "uitgeverij", "spelend leren lezen"),
                  lb + "publisher.png") &&
             save(bullet(), lb + "bullet.png") &&
             save(buttonFace(152, 32, QColor(240, 80, 70), QColor(150, 10, 10), ink, "stop"),
                  lb + "stop.png") &&
             save(buttonFace(151, 33, QColor(215, 210, 90), QColor(140, 130, 20), QColor(50, 50, 0),
                             "terug"),
                  lb + "terug.png") &&
             save(buttonFace(151, 33, QColor(90, 140, 240), QColor(20, 50, 160), ink,
                             "opslaan als..."),
                  lb + "opslaan.png") &&
             save(buttonFace(151, 33, QColor(255, 170, 70), QColor(210, 100, 10), ink,
                             "verwijderen"),
                  lb + "verwijderen.png") &&
             save(buttonFace(151, 33, QColor(255, 235, 90), QColor(220, 180, 0), QColor(90, 60, 0),
                             "afdrukken"),
                  lb + "afdrukken.png");
    }
    g_scale = 1;
    ok = ok && save(icon(64, true), lb + "icon.png") && save(icon(64, false), la + "icon.png");
    // The menu icons, in the sizes desktops ask for.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = root + QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(size);
        QDir().mkpath(folder);
        ok = ok && save(icon(size, false), folder + "letterkwast.png") &&
             save(icon(size, true), folder + "letterkwast-logboek.png");
    }

    // The splash and its outline: the outline holds every pixel that is not the white ground.
    // The 2x pair is for scaled screens, which show the splash at their own resolution.
    for (const int scale : {1, 2}) {
        g_scale = scale;
        const QImage picture = splash();
        ok = ok && save(picture, la + "splash.png");
        const QRgb white = qRgb(255, 255, 255);
        const auto rects =
            ltkw::region::fromPixels(picture.width(), picture.height(),
                                     [&](int x, int y) { return picture.pixel(x, y) != white; });
        const auto stream = ltkw::region::write(rects);
        QFile out(la + (scale == 1 ? "splash_outline.bin" : "splash_outline@2x.bin"));
        ok = ok && out.open(QIODevice::WriteOnly) &&
             out.write(reinterpret_cast<const char *>(stream.data()),
                       static_cast<qint64>(stream.size())) == static_cast<qint64>(stream.size());
        std::printf("outline at %dx: %zu rectangles, %zu bytes\n", scale, rects.size(),
                    stream.size());
    }
    return ok ? 0 : 1;
}
