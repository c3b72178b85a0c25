/*
 * Splits lines into pages and computes where each line is drawn. The first page has its own line
 * limit, and paginate and linePlacement must split alike.
 */
#include "core/printlayout.h"

#include <algorithm>

namespace ltkw::print {

std::vector<PageSpan> paginate(std::size_t lineCount) {
    std::vector<PageSpan> pages;
    // Pushed even for zero lines, so there is always a first page.
    pages.push_back({0, std::min(lineCount, kFirstPageLines)});
    for (std::size_t first = kFirstPageLines; first < lineCount; first += kFurtherPageLines)
        pages.push_back({first, std::min(lineCount - first, kFurtherPageLines)});
    return pages;
}

Placement headerPlacement() { return {0, kLeft, kHeaderTop}; }

Placement linePlacement(std::size_t lineIndex) {
    std::size_t page = 0;
    std::size_t row = lineIndex;
    if (lineIndex >= kFirstPageLines) {
        page = 1 + (lineIndex - kFirstPageLines) / kFurtherPageLines;
        row = (lineIndex - kFirstPageLines) % kFurtherPageLines;
    }
    return {page, kLeft, kFirstLineTop + kLineStep * static_cast<int>(row)};
}

} // namespace ltkw::print
