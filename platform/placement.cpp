#include "platform/placement.h"

#include <algorithm>

namespace ltkw {

QPoint placeOnScreen(const QRect &screen, QSize size, int heightParts) {
    const QSize free = screen.size() - size;
    return {screen.left() + std::max(free.width() / 2, 0),
            screen.top() + std::max(free.height() / std::max(heightParts, 1), 0)};
}

QRect fitInside(const QRect &client, const QMargins &frame, const QRect &area) {
    QRect outer = client.marginsAdded(frame);
    outer.setSize(outer.size().boundedTo(area.size()));
    outer.moveLeft(std::clamp(outer.left(), area.left(), area.right() + 1 - outer.width()));
    outer.moveTop(std::clamp(outer.top(), area.top(), area.bottom() + 1 - outer.height()));
    return outer.marginsRemoved(frame);
}

} // namespace ltkw
