#pragma once
// A printed log, in device pixels from the top-left corner of the printable area: the header at
// (250, 250) on the first page only; lines at x = 250, y = 350 + 90 per line on the page; 46 lines
// on the first page and 45 on every further page. The last page is the one that holds the last
// line, so no sheet is left empty.

#include <cstddef>
#include <string_view>
#include <vector>

namespace ltkw::print {

inline constexpr std::string_view kHeaderPrefix = "Letterkwast Kiem - log: ";
inline constexpr int kLeft = 250;
inline constexpr int kHeaderTop = 250;
inline constexpr int kFirstLineTop = 350;
inline constexpr int kLineStep = 90;
inline constexpr std::size_t kFirstPageLines = 46;
inline constexpr std::size_t kFurtherPageLines = 45;
inline constexpr std::size_t kMaxLineLength = 4096; // characters of one printed line
inline constexpr int kDotsPerInch = 600;            // the device the coordinates are meant for

struct Placement {
    std::size_t page = 0;
    int x = 0;
    int y = 0;
};

struct PageSpan {
    std::size_t firstLine = 0;
    std::size_t lineCount = 0;
};

// Always at least one page: the header is printed even without lines.
[[nodiscard]] std::vector<PageSpan> paginate(std::size_t lineCount);
[[nodiscard]] Placement headerPlacement();
[[nodiscard]] Placement linePlacement(std::size_t lineIndex);

} // namespace ltkw::print
