/*
 * Slabs of both arrays share one numbering, the first array's before the second's, and threads
 * claim them from an atomic counter. A second counter records finished slabs and holds every
 * thread in share() until all are done. Neither counter is reset, so an object serves one round of
 * touches.
 */
#include "driver/first_touch.h"

#include <algorithm>
#include <thread>

#include "driver/large_pages.h"

namespace sorvenat {
namespace {

constexpr std::size_t kSlabDoubles = std::size_t{1} << 18;  // 2 MiB
constexpr std::size_t kPageDoubles = 512;                   // 4 KiB

// Rounds up, so a partial last slab counts: 262145 doubles make 2 slabs, 0 make none.
long slabs_of(std::size_t doubles) {
  return static_cast<long>((doubles + kSlabDoubles - 1) / kSlabDoubles);
}

}  // namespace

// A null array gets length 0 and so no slabs. Members initialise in declaration order, lengths
// before the slab counts computed from them.
FirstTouch::FirstTouch(double* first, std::size_t first_doubles, double* second,
                       std::size_t second_doubles)
    : first_(first),
      second_(second),
      first_doubles_(first != nullptr ? first_doubles : 0),
      second_doubles_(second != nullptr ? second_doubles : 0),
      first_slabs_(slabs_of(first_doubles_)),
      slabs_(first_slabs_ + slabs_of(second_doubles_)) {}

void FirstTouch::advise_large_pages() const {
  if (first_doubles_ > 0) sorvenat::advise_large_pages(first_, first_doubles_ * sizeof(double));
  if (second_doubles_ > 0) sorvenat::advise_large_pages(second_, second_doubles_ * sizeof(double));
}

void FirstTouch::share() {
  for (long s = next_.fetch_add(1, std::memory_order_relaxed); s < slabs_;
       s = next_.fetch_add(1, std::memory_order_relaxed)) {
    const bool in_first = s < first_slabs_;
    const std::size_t begin =
        static_cast<std::size_t>(in_first ? s : s - first_slabs_) * kSlabDoubles;
    const std::size_t end =
        std::min(begin + kSlabDoubles, in_first ? first_doubles_ : second_doubles_);
    double* base = in_first ? first_ : second_;
    for (std::size_t i = begin; i < end; i += kPageDoubles) base[i] = 0.0;
    // Release pairs with the acquire below: without that wait, a late 0 could overwrite another
    // thread's result.
    done_.fetch_add(1, std::memory_order_release);
  }
  // Every slab is claimed by now, each by a thread that is touching it.
  while (done_.load(std::memory_order_acquire) < slabs_) std::this_thread::yield();
}

}  // namespace sorvenat
