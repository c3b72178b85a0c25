/*
 * Checks how a printout's lines are split into pages and where each line lands, first against
 * hand-worked tables and then by comparing the two calculations over a long run of lines.
 */
#include "core/printlayout.h"

#include <gtest/gtest.h>

namespace print = ltkw::print;

namespace {

struct PageCase {
    std::size_t lines;
    // Expected line counts in page order; zero lines still expect one page, holding none.
    std::vector<std::size_t> perPage;
};

void PrintTo(const PageCase &c, std::ostream *os) { *os << c.lines << " lines"; }

class Paginate : public testing::TestWithParam<PageCase> {};

TEST_P(Paginate, FirstPageHolds46ThenEach45AndNoEmptyLastPage) {
    const auto &c = GetParam();
    const auto pages = print::paginate(c.lines);
    // Stops here on a mismatch, since the loop indexes perPage by the page numbers of the result.
    ASSERT_EQ(pages.size(), c.perPage.size());
    std::size_t next = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].firstLine, next) << "page " << p;
        EXPECT_EQ(pages[p].lineCount, c.perPage[p]) << "page " << p;
        next += pages[p].lineCount;
    }
    EXPECT_EQ(next, c.lines);
}

// Counts sit on both sides of each page's end: 91 = 46 + 45 fills two pages, 92 opens a third.
INSTANTIATE_TEST_SUITE_P(Counts, Paginate,
                         testing::Values(PageCase{0, {0}}, PageCase{1, {1}}, PageCase{45, {45}},
                                         PageCase{46, {46}}, PageCase{47, {46, 1}},
                                         PageCase{91, {46, 45}}, PageCase{92, {46, 45, 1}}));

// Lines are 90 apart: index 45 gives 350 + 45 * 90 = 4400, and index 90, the 45th line of page 1,
// gives 350 + 44 * 90 = 4310.
TEST(LinePlacement, RestartsAt350OnEachPage) {
    struct {
        std::size_t index;
        std::size_t page;
        int y;
    } const cases[] = {{0, 0, 350},   {1, 0, 440},  {45, 0, 4400},  {46, 1, 350},
                       {90, 1, 4310}, {91, 2, 350}, {135, 2, 4310}, {136, 3, 350}};
    for (const auto &c : cases) {
        const auto at = print::linePlacement(c.index);
        EXPECT_EQ(at.page, c.page) << c.index;
        EXPECT_EQ(at.y, c.y) << c.index;
        EXPECT_EQ(at.x, 250);
    }
    const auto header = print::headerPlacement();
    EXPECT_EQ(header.page, 0u);
    EXPECT_EQ(header.x, 250);
    EXPECT_EQ(header.y, 250);
}

// Pagination and placement must agree on which page every line lands.
TEST(LinePlacement, AgreesWithPaginate) {
    const auto pages = print::paginate(1000);
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (std::size_t i = 0; i < pages[p].lineCount; ++i)
            ASSERT_EQ(print::linePlacement(pages[p].firstLine + i).page, p);
}

} // namespace
