#pragma once
// How the viewer's large jobs ask the C library for memory.

namespace ltkw {

// While a large job runs (a print), the C library keeps the heap it has grown: by
// default it gives the free top of the heap back to the system as soon as it passes a
// threshold, and faults the same pages in again, zeroed, for the job's next buffer (a print
// allocates two 16 MiB buffers a page). Once the job ends, what is free goes back at once.
class JobHeap {
  public:
    JobHeap();
    ~JobHeap();
    JobHeap(const JobHeap &) = delete;
    JobHeap &operator=(const JobHeap &) = delete;
};

// While the memo's document takes in a log's text, every block comes from the heap, none from a
// mapping of its own. The document's text grows by doubling. A block in a mapping of its own is
// moved to a new address each time, page table by page table: that splits the large pages behind
// it, and on a virtual machine with shadow page tables the first read of each moved page then traps
// into the host (saving a 100 MB log just after it was shown took two to three times as long as
// saving it a second time). In the heap, the block at the heap's end grows in place, and one that
// cannot is copied into pages written once. What a copy leaves free stays with the process until
// it is given back.
class TextHeap {
  public:
    TextHeap();
    ~TextHeap();
    TextHeap(const TextHeap &) = delete;
    TextHeap &operator=(const TextHeap &) = delete;

    // Gives the free pages amid the heap back to the system, and those at its end but for a
    // few megabytes.
    static void giveBackFree();
    // Gives free memory back once the heap holds megabytes more free than when it last did: a
    // text has left its block, or a document has gone. The length of a text does not tell when
    // its block moves (an edit keeps what it replaced for undo), what the heap holds free does.
    // Nothing while a job runs, which gives back all that is free when it ends.
    static void giveBackFreed();
};

} // namespace ltkw
