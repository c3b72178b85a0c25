#pragma once

#include "core/geometry.h"

#include <span>

class QWidget;

// Gives the window `window` the outline `rects` in its own device pixels, finer than Qt's
// outlines, which are in (scaled) pixels. False where the window system takes none this way
// (Wayland, the offscreen platform): the window keeps the outline it has.
bool setDeviceOutline(QWidget *window, std::span<const ltkw::Rect> rects);
