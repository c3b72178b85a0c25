#include "platform/placement.h"

#include <algorithm>

namespace ltkw {

QPoint placeOnScreen(const QRect &screen, QSize size, int heightParts) {
    const QSize free = screen.size() - size;
    return {screen.left() + std::max(free.width() / 2, 0),
            screen.top() + std::max(free.height() / std::max(heightParts, 1), 0)};
}

} // namespace ltkw
