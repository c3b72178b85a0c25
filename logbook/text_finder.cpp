#include "logbook/text_finder.h"

#include <QTextDocument>

#include <algorithm>
#include <array>
#include <memory>

namespace ltkw {
namespace {

// Two foldings of every UTF-16 unit: case only, and case and accents. Accents are taken off
// what decomposes canonically into a base letter and marks; the scripts that do lie below
// U+2000 (Latin, Greek, Cyrillic and their extensions). Surrogates stay as they are.
struct Foldings {
    std::array<char16_t, 0x10000> caseOnly{};
    std::array<char16_t, 0x10000> caseAndAccents{};

    Foldings() {
        for (char32_t c = 0; c < 0x10000; ++c) {
            const QChar ch(static_cast<char16_t>(c));
            const char16_t folded = ch.isSurrogate() ? ch.unicode() : ch.toCaseFolded().unicode();
            caseOnly[c] = folded;
            QChar base = ch;
            while (base.unicode() < 0x2000 && base.decompositionTag() == QChar::Canonical)
                base = base.decomposition().at(0);
            caseAndAccents[c] = base == ch ? folded : base.toCaseFolded().unicode();
        }
    }
};

const Foldings &foldings() {
    static const auto tables = std::make_unique<Foldings>();
    return *tables;
}

} // namespace

void TextFinder::setNeedle(const QString &needle) {
    const Foldings &f = foldings();
    bool accented = false;
    for (const QChar c : needle)
        accented = accented || f.caseAndAccents[c.unicode()] != f.caseOnly[c.unicode()];
    table_ = accented ? f.caseOnly.data() : f.caseAndAccents.data();
    folded_.resize(needle.size());
    for (qsizetype i = 0; i < needle.size(); ++i)
        folded_[i] = QChar(table_[needle[i].unicode()]);
}

const QString &TextFinder::fold(const QTextBlock &block) {
    text_ = block.text();
    auto *unit = reinterpret_cast<char16_t *>(text_.data());
    const auto *end = unit + text_.size();
    for (; unit != end; ++unit)
        *unit = table_[*unit];
    return text_;
}

int TextFinder::indexIn(const QTextBlock &block, int from) {
    if (empty() || block.length() - 1 < from + length())
        return -1;
    return static_cast<int>(QStringView(fold(block)).indexOf(folded_, from));
}

int TextFinder::lastIndexIn(const QTextBlock &block, int from) {
    const int last = block.length() - 1 - length(); // where the last possible match starts
    if (empty() || from < 0 || last < 0)
        return -1;
    return static_cast<int>(QStringView(fold(block)).lastIndexOf(folded_, std::min(from, last)));
}

void TextFinder::allIn(const QTextBlock &block, std::vector<int> &positions) {
    if (empty() || block.length() - 1 < length())
        return;
    const QStringView text(fold(block));
    const int start = block.position();
    for (qsizetype at = text.indexOf(folded_); at >= 0; at = text.indexOf(folded_, at + length()))
        positions.push_back(start + static_cast<int>(at));
}

} // namespace ltkw
