#pragma once
// An outline's rectangles as a one-bit image of the given size: 1 inside, 0 outside, for
// comparing a shown picture with its outline pixel by pixel.

#include "core/regionstream.h"

#include <QImage>
#include <QSize>

#include <algorithm>
#include <span>

inline QImage insideOf(std::span<const ltkw::Rect> rects, QSize size) {
    QImage inside(size, QImage::Format_Mono);
    inside.fill(0);
    for (const auto &r : rects)
        for (int y = r.top; y < std::min(r.bottom, size.height()); ++y)
            for (int x = r.left; x < std::min(r.right, size.width()); ++x)
                inside.setPixel(x, y, 1);
    return inside;
}
