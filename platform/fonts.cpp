/*
 * Builds an Arial font from a point size and a bold flag.
 */
#include "platform/fonts.h"

namespace ltkw {

QFont arial(int points, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

} // namespace ltkw
