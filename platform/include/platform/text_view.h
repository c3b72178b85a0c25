#pragma once
// The memo's text crosses between Qt's strings and the core's UTF-16 views without a copy.

#include <QString>

#include <string_view>

namespace ltkw {

// A view of the string's UTF-16 units, valid while the string lives unchanged.
inline std::u16string_view utf16View(const QString &text) {
    return {reinterpret_cast<const char16_t *>(text.utf16()),
            static_cast<std::size_t>(text.size())};
}

// A string over the view's units, not a copy: valid while they live unchanged.
inline QString rawQString(std::u16string_view units) {
    return QString::fromRawData(reinterpret_cast<const QChar *>(units.data()),
                                static_cast<qsizetype>(units.size()));
}

} // namespace ltkw
