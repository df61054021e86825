// The first writes to fresh output arrays, shared out over the threads.
//
// A fresh page is faulted in by its first write, and a fault takes the lock
// of the page table that maps its 2 MiB range: threads that fault pages of
// the same range in turn wait for each other (at n = 1000 an assembly whose
// threads write rows of every column spent a third of its time there). So
// the first touches go in whole slabs of that size, one store of 0 per 4 KiB
// page, before any thread writes its results.
#pragma once

#include <atomic>
#include <cstddef>

namespace sorvenat {

// Up to two output arrays (only written by their users, so a touch may
// store 0 anywhere in them).
class FirstTouch {
 public:
  FirstTouch(double* first, std::size_t first_doubles, double* second = nullptr,
             std::size_t second_doubles = 0);

  // Whether there are at least `slabs` slabs to touch: below some size the
  // faults cost less than the threads' wait for the touches.
  bool spans(std::size_t slabs) const { return static_cast<std::size_t>(slabs_) >= slabs; }

  // Asks for large pages over both arrays (large_pages.h).
  void advise_large_pages() const;

  // Each thread that writes the arrays calls this first: it touches slabs
  // until none is left, then waits until every slab is touched.
  void share();

 private:
  double* first_;
  double* second_;
  std::size_t first_doubles_;
  std::size_t second_doubles_;
  long first_slabs_;
  long slabs_;
  std::atomic<long> next_{0};
  std::atomic<long> done_{0};
};

}  // namespace sorvenat
