#pragma once
// While a large job runs (a save, a print), the C library keeps the heap it has grown: by
// default it gives the free top of the heap back to the system as soon as it passes a
// threshold, and faults the same pages in again, zeroed, for the job's next buffer (a print
// allocates two 16 MiB buffers a page). Once the job ends, what is free goes back at once.

namespace ltkw {

class JobHeap {
  public:
    JobHeap();
    ~JobHeap();
    JobHeap(const JobHeap &) = delete;
    JobHeap &operator=(const JobHeap &) = delete;
};

} // namespace ltkw
