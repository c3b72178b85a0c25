#include "logbook/job_heap.h"

#include <malloc.h>

#include <cstddef>

namespace ltkw {
namespace {

// Left to itself, the C library raises both thresholds as a program frees large blocks, up to
// these (32 MiB; trimming at twice that), and stops adjusting them once a program sets one of
// them or the limit on mappings. The viewer sets them where that adjustment would end, once, when
// its first load ends or its first job starts: left where they were, every block of a few
// hundred kilobytes (a followed log's new lines as read) would be a mapping of its own, faulted
// in anew each time. The first load itself runs with the library's own trimming, which gives
// back what the load frees at the heap's end as it goes.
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
// How much more the heap must hold free than when memory was last given back before it is
// given back again.
constexpr std::size_t kWorthGivingBack = std::size_t{8} << 20;

// The viewer's jobs and loads run on its GUI thread, and so does this bookkeeping.
int jobsRunning = 0;
std::size_t freeWhenGivenBack = 0;

void settleThresholds() {
    static const bool settled = [] {
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
        return true;
    }();
    (void)settled;
}

std::size_t heldFree() { return mallinfo2().fordblks; }

// Gives the free pages back to the system, all but `kept` bytes at the heap's end, and notes
// what the heap holds free from then on.
void giveBack(std::size_t kept) {
    malloc_trim(kept);
    freeWhenGivenBack = heldFree();
}

} // namespace

JobHeap::JobHeap() {
    settleThresholds();
    if (jobsRunning++ == 0)
        mallopt(M_TRIM_THRESHOLD, kNoTrimming);
}

JobHeap::~JobHeap() {
    if (--jobsRunning > 0)
        return;
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    giveBack(0);
}

TextHeap::TextHeap() { mallopt(M_MMAP_MAX, 0); }

TextHeap::~TextHeap() {
    mallopt(M_MMAP_MAX, kMappedBlocks);
    settleThresholds();
}

void TextHeap::giveBackFree() { giveBack(kKeptAtTheEnd); }

void TextHeap::giveBackFreed() {
    if (jobsRunning > 0)
        return; // the job gives back all that is free when it ends
    const std::size_t held = heldFree();
    if (held < freeWhenGivenBack)
        freeWhenGivenBack = held; // handed out again: what is freed from now on counts
    else if (held - freeWhenGivenBack >= kWorthGivingBack)
        giveBackFree();
}

} // namespace ltkw
