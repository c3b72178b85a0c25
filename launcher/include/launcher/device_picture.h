#pragma once

#include "core/geometry.h"

#include <QImage>

#include <span>
#include <vector>

// A shaped picture as a screen with `ratio` device pixels per pixel shows it: the picture and
// its outline in device pixels, the picture opaque inside the outline and clear outside it, so
// that the edge a window outline cuts is the edge the picture draws.
struct DevicePicture {
    QImage image; // its device pixel ratio is the screen's
    std::vector<ltkw::Rect> outline;
};

// Made from the picture's drawing at twice the size and its outline at that size: at a ratio of
// 2 exactly those; at any other the drawing smoothly scaled, a device pixel being inside the
// outline when the outline covers at least half of it, and coloured by the part it covers.
// `scale` is the picture's size in device pixels per pixel of its 1x drawing: the screen's ratio,
// or less where the picture is drawn smaller to fit a small screen; the image's device pixel
// ratio is `screenRatio` (0: the same as `scale`).
[[nodiscard]] DevicePicture devicePicture(const QImage &twice, std::span<const ltkw::Rect> outline,
                                          qreal scale, qreal screenRatio = 0);
