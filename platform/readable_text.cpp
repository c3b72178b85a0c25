/*
 * Chooses text colours that can be read on a given set of background colours. readableOn decides
 * for one colour, and both ways in rest on it: readableTextOn returns its answer, while
 * keepReadableOn leaves a ReadableText object on the widget that writes the answers into its
 * palette, now and after each change of the application's palette. coloursOf gathers such a set
 * from an image.
 */
#include "platform/readable_text.h"

#include "core/contrast.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPalette>
#include <QSet>
#include <QWidget>

#include <vector>

namespace ltkw {
namespace {

// Alpha is dropped, so a translucent colour is judged as if it were opaque.
Rgb rgbOf(const QColor &c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

std::vector<Rgb> rgbsOf(const QList<QColor> &colours) {
    std::vector<Rgb> rgbs;
    rgbs.reserve(colours.size());
    for (const QColor &c : colours)
        rgbs.push_back(rgbOf(c));
    return rgbs;
}

// `system` where it reads on every colour of `surface`, else the readable colour in its place.
QColor readableOn(const QColor &system, const std::vector<Rgb> &surface) {
    const Rgb shown = readableTextColour(rgbOf(system), surface);
    // An unchanged colour is returned as the QColor it came as, keeping its alpha, so that apply's
    // comparison sees no replacement.
    return shown == rgbOf(system) ? system : QColor(shown.red, shown.green, shown.blue);
}

// Sets the widget's text colours from the application's palette, and again whenever that
// changes; it lives as the widget's child.
class ReadableText : public QObject {
  public:
    ReadableText(QWidget *widget, const QList<QColor> &surface)
        : QObject(widget), widget_(widget), face_(surface.value(0)), surface_(rgbsOf(surface)) {
        widget->installEventFilter(this);
        apply();
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Setting the widget's palette in apply sends PaletteChange, a different event, so the
        // filter does not set itself off.
        if (watched == widget_ && event->type() == QEvent::ApplicationPaletteChange)
            apply();
        return false;
    }

  private:
    void apply() {
        // The system's colours, not the widget's own: those are what this set last time.
        const QPalette system = QApplication::palette(widget_);
        QPalette palette = widget_->palette();
        bool replaced = false;
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
                const QColor theirs = system.color(group, role);
                const QColor shown = readableOn(theirs, surface_);
                replaced = replaced || shown != theirs;
                palette.setColor(group, role, shown);
            }
        // One replaced colour in any group or role changes the button face in all three groups.
        // With none replaced the system's face is written back, which undoes an earlier
        // replacement when the theme changes. An empty surface gives an invalid face_, and the
        // system's face stays then too.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::Button,
                             replaced && face_.isValid() ? face_
                                                         : system.color(group, QPalette::Button));
        widget_->setPalette(palette);
    }

    QWidget *widget_;
    QColor face_;
    std::vector<Rgb> surface_;
};

} // namespace

QColor readableTextOn(const QColor &system, const QList<QColor> &surface) {
    return readableOn(system, rgbsOf(surface));
}

void keepReadableOn(QWidget *widget, const QList<QColor> &surface) {
    // The widget is the new object's parent and deletes it.
    new ReadableText(widget, surface);
}

QList<QColor> coloursOf(const QImage &image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // The set finds repeats while the list keeps the order of first appearance, row by row from
    // the top: pixels A, B, A give A, B. The order matters because keepReadableOn takes the first
    // colour for the button face. A null image gives an empty list.
    QSet<QRgb> seen;
    QList<QColor> colours;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) == 255 && !seen.contains(line[x])) {
                seen.insert(line[x]);
                colours.append(QColor::fromRgb(line[x]));
            }
    }
    return colours;
}

} // namespace ltkw
