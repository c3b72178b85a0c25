#pragma once
// Where the programs' own windows stand.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ltkw {

// The top-left corner for a window of `size` on a screen whose geometry is `screen`: centred
// across, and down by 1/`heightParts` of the height left free (2 centres it; the save dialog
// stands at a third). A window larger than the screen starts at the screen's edge.
[[nodiscard]] QPoint placeOnScreen(const QRect &screen, QSize size, int heightParts);

} // namespace ltkw
