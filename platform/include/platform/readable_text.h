#pragma once
// Texts drawn on a surface whose colours the program fixes (a texture, a panel of its own
// colour) stay readable under any desktop theme: a dark theme's light text colour would vanish
// on them.

#include <QColor>
#include <QList>

class QImage;
class QWidget;

namespace ltkw {

// Keeps `widget`'s text colours (window text, button text, text) the system's where they
// contrast enough with every colour of `surface`, else black; again whenever the application's
// palette changes. Where black replaces the system's colour, the widget's button face takes the
// surface's first colour, so that a raised button keeps a light face under black text. A theme
// whose text reads on the surface (a light one) leaves the widget exactly as it was.
void keepReadableOn(QWidget *widget, const QList<QColor> &surface);

// The colour for text drawn in `system`'s place on a background of the program's own colours:
// `system` where it contrasts enough with every one of them, else black.
[[nodiscard]] QColor readableTextOn(const QColor &system, const QList<QColor> &surface);

// The colours of a picture's opaque pixels, once each: the surface a texture makes.
[[nodiscard]] QList<QColor> coloursOf(const QImage &image);

} // namespace ltkw
