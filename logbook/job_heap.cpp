#include "logbook/job_heap.h"

#include <malloc.h>

namespace ltkw {
namespace {

// Left to itself, the C library raises both thresholds as a program frees large blocks, up to
// these (32 MiB; trimming at twice that). It stops adjusting them once a program sets one, so
// after a job they stay where its own adjustment ends.
constexpr int kMmapThreshold = 32 << 20;
constexpr int kTrimThreshold = 2 * kMmapThreshold;
// During a job: blocks up to the threshold come from the heap, and the heap is never trimmed.
constexpr int kNoTrimming = 1 << 30;

} // namespace

JobHeap::JobHeap() {
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kNoTrimming);
}

JobHeap::~JobHeap() {
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    malloc_trim(0);
}

} // namespace ltkw
