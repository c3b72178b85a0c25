#include "launcher/device_picture.h"

#include "core/regionstream.h"

#include <cmath>

DevicePicture devicePicture(const QImage &twice, std::span<const ltkw::Rect> outline, qreal scale,
                            qreal screenRatio) {
    // The drawing with everything outside its outline clear; the colours it is averaged from
    // below are only the outline's.
    QImage shaped(twice.size(), QImage::Format_ARGB32_Premultiplied);
    shaped.fill(Qt::transparent);
    const QImage opaque = twice.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const auto &r : outline) {
        const int top = std::max(r.top, 0), bottom = std::min(r.bottom, shaped.height());
        const int left = std::max(r.left, 0), right = std::min(r.right, shaped.width());
        for (int y = top; y < bottom; ++y) {
            const auto *from = reinterpret_cast<const QRgb *>(opaque.constScanLine(y));
            auto *to = reinterpret_cast<QRgb *>(shaped.scanLine(y));
            std::copy(from + left, from + right, to + left);
        }
    }
    const int width = static_cast<int>(std::lround(twice.width() * scale / 2));
    const int height = static_cast<int>(std::lround(twice.height() * scale / 2));
    QImage scaled =
        width == shaped.width() && height == shaped.height()
            ? shaped
            : shaped.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // An X window outline has no partly covered pixels: each is in or out, and one that is in
    // shows the colour of what covers it, whole.
    auto inside = [&](int x, int y) {
        return qAlpha(reinterpret_cast<const QRgb *>(scaled.constScanLine(y))[x]) >= 128;
    };
    DevicePicture out;
    out.outline = ltkw::region::fromPixels(width, height, inside);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(scaled.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb shown = qUnpremultiply(line[x]);
            line[x] = qAlpha(line[x]) >= 128 ? (shown | 0xFF000000u) : 0u;
        }
    }
    scaled.setDevicePixelRatio(screenRatio > 0 ? screenRatio : scale);
    out.image = std::move(scaled);
    return out;
}
