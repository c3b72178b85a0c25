#pragma once
// Where the programs' own windows stand.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ltkw {

// The top-left corner for a window of `size` on a screen whose geometry is `screen`: centred
// across, and down by 1/`heightParts` of the height left free (2 centres it; the save dialog
// stands at a third). A window larger than the screen starts at the screen's edge.
[[nodiscard]] QPoint placeOnScreen(const QRect &screen, QSize size, int heightParts);

// Moves the top-level `window`'s frame to placeOnScreen's place for the frame's size. A window
// not framed yet (before it first shows under a window manager) has only its client's size, so
// it is placed once more when its frame appears: placed by the client, the frame would stand
// half its extra width too far right and part of its extra height too low.
void placeFrameOnScreen(QWidget &window, const QRect &screen, int heightParts);

// The client geometry that puts a window's frame (its client grown by `frame`) inside `area`:
// moved in as far as it lies out, and made smaller only where the frame is larger than the area.
[[nodiscard]] QRect fitInside(const QRect &client, const QMargins &frame, const QRect &area);

// Keeps a window that opens maximised reachable once it is restored. A window manager restores
// such a window to the geometry it was given before (the whole work area for its client), whose
// frame is larger than the work area, with the title bar above the screen's top where it cannot
// be taken to move the window. Restored, the window's frame moves into the work area, shrunk to
// fit. A window manager may tell of the new state before, after or between the steps of the
// geometry it restores, so this is tried on each of them; it mends only what a user cannot do
// and could not mend: a title bar above the work area, a frame larger than it.
class RestoredFrameFitter : public QObject {
    Q_OBJECT
  public:
    // Fits `window`, whose events it watches from now on, and goes with it.
    explicit RestoredFrameFitter(QWidget *window);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void fit();

    QWidget *window_;
    bool restoredFromMaximised_ = false;
};

} // namespace ltkw
