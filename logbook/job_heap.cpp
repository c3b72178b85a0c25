#include "logbook/job_heap.h"

#include <malloc.h>

#include <cstddef>

namespace ltkw {
namespace {

// Left to itself, the C library raises both thresholds as a program frees large blocks, up to
// these (32 MiB; trimming at twice that). It stops adjusting them once a program sets any of its
// settings, so after a job or a load they stay where its own adjustment ends: left lower, every
// block of a few hundred kilobytes (a followed log's new lines as read) would be a mapping of its
// own, faulted in anew each time.
constexpr int kMmapThreshold = 32 << 20;
constexpr int kTrimThreshold = 2 * kMmapThreshold;
// During a job: blocks up to the threshold come from the heap, and the heap is never trimmed.
constexpr int kNoTrimming = 1 << 30;
// The C library's own limit on blocks in mappings of their own.
constexpr int kMappedBlocks = 65536;
// What stays at the heap's free end when free memory is given back: room for a growing text's
// next pieces (the heap grows by 2 MiB at a time where it has large pages), which would
// otherwise be faulted in again at once.
constexpr std::size_t kKeptAtTheEnd = std::size_t{4} << 20;

} // namespace

JobHeap::JobHeap() {
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kNoTrimming);
}

JobHeap::~JobHeap() {
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    malloc_trim(0);
}

TextHeap::TextHeap() { mallopt(M_MMAP_MAX, 0); }

TextHeap::~TextHeap() {
    mallopt(M_MMAP_MAX, kMappedBlocks);
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

void TextHeap::giveBackFree() { malloc_trim(kKeptAtTheEnd); }

} // namespace ltkw
