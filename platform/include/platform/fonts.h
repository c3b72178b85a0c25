#pragma once

#include <QFont>

namespace ltkw {

// Arial of the given size, the windows' font; fonts-liberation provides a metric twin.
[[nodiscard]] QFont arial(int points, bool bold);

} // namespace ltkw
