// The roots on the threads: each root writes only its own lambda and delta
// vector, so any order and thread gives the same bits. The largest root goes
// first; a failing task stops the others, and the caller falls back to the
// plain sweep or gets the exception. See docs/development.md, "The threaded
// sweep".
#include "driver/root_sweep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "driver/eigenvector_assembly.h"
#include "driver/first_touch.h"
#include "driver/parallel_for.h"
#include "simd/lane_columns.h"
#include "solver/lane_sweep.h"
#include "solver/secular_root.h"

namespace sorvenat {
namespace {

// Interior roots per group when roots go one at a time.
constexpr index_t kScalarGroup = 4;

// Fewest rows in one block of the assembly.
constexpr index_t kMinBlockRows = 64;

// The slabs of the first touches (first_touch.h): 2 MiB.
constexpr std::size_t kSlabDoubles = std::size_t{1} << 18;
// Smaller arrays (below n of about 2000) take few faults, fewer than the
// wait for the touches costs the threads.
constexpr std::size_t kSlabsWorthTouching = 32;

// Lane scratch small enough for the stack, so that small orders allocate
// nothing.
constexpr std::size_t kStackScratch = 2048;

enum RootsState : int { kRootsRunning, kRootsDone, kRootsFailed };

// How long a thread that has run out of roots watches for the last ones
// before it blocks.
constexpr std::chrono::microseconds kWatchBeforeBlocking{200};

// Where the roots stand, for the assembly, which must not begin before the
// last of them is in. It settles once: kRootsDone when the last root is in,
// kRootsFailed when a task has failed before that. A waiter blocks on a
// condition variable (std::atomic's own wait can miss a wake-up in the
// mingw-w64 runtime of GCC 12).
class RootsSignal {
 public:
  RootsState now() const { return static_cast<RootsState>(state_.load(std::memory_order_acquire)); }

  // The first settlement stands.
  void settle(RootsState state) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      int running = kRootsRunning;
      state_.compare_exchange_strong(running, state, std::memory_order_acq_rel);
    }
    settled_.notify_all();
  }

  // The last roots are usually a few microseconds from done when a thread
  // runs out of them: it watches for a while before it blocks, since waking
  // a blocked thread costs tens of microseconds, more than small orders
  // take in all.
  RootsState wait() {
    RootsState state = now();
    const auto until = std::chrono::steady_clock::now() + kWatchBeforeBlocking;
    while (state == kRootsRunning && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
      state = now();
    }
    if (state != kRootsRunning) return state;
    std::unique_lock<std::mutex> lock(mutex_);
    settled_.wait(lock, [&] { return (state = now()) != kRootsRunning; });
    return state;
  }

 private:
  std::atomic<int> state_{kRootsRunning};
  std::mutex mutex_;
  std::condition_variable settled_;
};

// Waits for a count to reach its end, unless a task has failed.
void wait_for(const std::atomic<index_t>& done, index_t end, const std::atomic<bool>& failed) {
  while (done.load(std::memory_order_acquire) < end && !failed.load(std::memory_order_relaxed)) {
    std::this_thread::yield();
  }
}

// Starts the threads of the parallel loop, calling a test's fault first.
struct StartWithFaults {
  SweepFaults* faults;
  template <class Body>
  std::thread operator()(int t, Body&& body) const {
    faults->before_thread(t);
    return StartThread{}(t, std::forward<Body>(body));
  }
};

}  // namespace

bool sweep_roots(const LaneKernels* kernels, int threads, index_t n, const double* d, double* z,
                 double rho, double* lambda, double* work, std::ptrdiff_t ldw, bool vectors,
                 double* q, std::ptrdiff_t ldq, SweepFaults* faults, RootOrigin* origins,
                 ColumnCheck* check) {
  const index_t interior = n - 1;
  const index_t group = kernels ? kernels->width : kScalarGroup;
  // The assembly runs in the same instruction set as the roots.
  const AssemblyKernels* assembly_set = kernels ? assembly_kernels(kernels->level) : nullptr;
  const index_t groups = (interior + group - 1) / group;
  // Item 0 is the largest root, item g + 1 the group g of interior roots.
  const index_t items = groups + 1;
  const int workers = static_cast<int>(std::min<index_t>(std::max(threads, 1), items));

  // Row blocks of the weights: two per worker for balance, and no more: a
  // block reads a run of its rows from every column, and the longer the
  // runs the closer the pass comes to the memory's streaming rate. A
  // multiple of eight rows, so that threads share few cache lines.
  const index_t per_block = (n + 2 * workers - 1) / (2 * workers);
  const index_t block = std::max<index_t>(kMinBlockRows, (per_block + 7) / 8 * 8);
  const index_t blocks = (n + block - 1) / block;
  // Columns of the quotients per claim: a slab of q, but a few claims per
  // worker for balance.
  const index_t slab_columns =
      vectors ? static_cast<index_t>(kSlabDoubles /
                                     static_cast<std::size_t>(std::max<std::ptrdiff_t>(ldq, 1)))
              : 1;
  const index_t column_chunk = std::max<index_t>(
      1, std::min<index_t>(slab_columns, n / (4 * static_cast<index_t>(workers))));
  const index_t chunks = (n + column_chunk - 1) / column_chunk;

  // With vectors, the slabs of work and then of q to touch first.
  FirstTouch fresh(
      vectors ? work : nullptr, static_cast<std::size_t>(ldw) * static_cast<std::size_t>(n),
      vectors ? q : nullptr, static_cast<std::size_t>(ldq) * static_cast<std::size_t>(n));
  const bool touch_first = vectors && fresh.spans(kSlabsWorthTouching);

  // Scratch per worker: interleaved lanes, or one delta vector when the
  // roots have no columns of their own (`work` is the largest root's).
  const std::size_t lanes_part =
      kernels ? static_cast<std::size_t>(kernels->width) * static_cast<std::size_t>(n)
              : (vectors ? 0 : static_cast<std::size_t>(n));
  // Long columns of q are formed in a column of scratch, checked there and
  // then streamed out (lane_columns.h), so that q is written without being
  // read first.
  const bool stream_q = vectors && n >= kMinStreamingLength;
  const std::size_t per_worker = lanes_part + (stream_q ? static_cast<std::size_t>(n) : 0);
  const std::size_t scratch_size = per_worker * static_cast<std::size_t>(workers);
  // Each worker clears its own part when it starts, so that the first
  // touch of the pages is shared out too.
  double stack_scratch[kStackScratch];
  std::unique_ptr<double[]> heap_scratch;
  double* scratch = stack_scratch;
  if (scratch_size > kStackScratch) {
    try {
      if (faults) faults->before_scratch(scratch_size);
      heap_scratch.reset(new double[scratch_size]);
    } catch (...) {
      return false;
    }
    scratch = heap_scratch.get();
  }

  if (touch_first) fresh.advise_large_pages();

  const double rhoinv = 1.0 / rho;
  std::atomic<index_t> next_item{0};
  std::atomic<index_t> items_done{0};
  std::atomic<index_t> next_block{0};
  std::atomic<index_t> blocks_done{0};
  std::atomic<index_t> next_chunk{0};
  std::atomic<bool> assembly_failed{false};
  RootsSignal roots_signal;
  const auto item_done = [&] {
    if (items_done.fetch_add(1, std::memory_order_acq_rel) + 1 == items) {
      roots_signal.settle(kRootsDone);
    }
  };

  const auto roots = [&](int t) {
    double* own = nullptr;
    if (kernels) {
      own = scratch + per_worker * static_cast<std::size_t>(t);
      // Lanes of a ragged group are read (and kept) but never set.
      std::fill(own, own + lanes_part, 0.0);
    } else if (!vectors) {
      own = scratch + per_worker * static_cast<std::size_t>(t);
    }
    while (roots_signal.now() != kRootsFailed) {
      const index_t g = next_item.fetch_add(1, std::memory_order_relaxed);
      if (g >= items) break;
      if (faults) faults->in_root_item(t, g);
      if (g == 0) {
        settled_root(n, n, d, z, vectors ? work + (n - 1) * ldw : work, rho, &lambda[n - 1],
                     origins ? &origins[n - 1] : nullptr);
        item_done();
        continue;
      }
      const index_t first = (g - 1) * group;
      const index_t count = std::min(group, interior - first);
      if (kernels) {
        const LaneKernels& fit =
            count < kernels->width ? *fitting_kernels(*kernels, count) : *kernels;
        interior_roots_side_by_side(fit, n, first, count, d, z, rhoinv, own, lambda,
                                    vectors ? work : nullptr, ldw, origins);
      } else {
        for (index_t i = first + 1; i <= first + count; ++i) {
          double* target = vectors ? work + (i - 1) * ldw : own;
          settled_root(n, i, d, z, target, rho, &lambda[i - 1],
                       origins ? &origins[i - 1] : nullptr);
        }
      }
      item_done();
    }
  };

  const auto assembly = [&](int t) {
    // The assembly reads every root's column and overwrites z, which the
    // roots read: block until the last item is done (or a task has failed).
    // The waits are on the work, not on the other threads, so a thread that
    // never started cannot stall them (its share has been taken by the
    // others, and its task runs only after this one).
    if (roots_signal.wait() == kRootsFailed) return;
    // The weights, by row blocks.
    for (index_t b = next_block.fetch_add(1, std::memory_order_relaxed); b < blocks;
         b = next_block.fetch_add(1, std::memory_order_relaxed)) {
      if (faults) faults->in_row_block(t, b);
      const index_t r0 = b * block;
      const index_t r1 = std::min(n, r0 + block);
      weights_of_row_block(assembly_set, n, r0, r1, work, ldw, d, z, q);
      blocks_done.fetch_add(1, std::memory_order_release);
    }
    // The quotients need every weight, and overwrite the signs in q's first
    // column; each column is checked while it is still in cache.
    wait_for(blocks_done, blocks, assembly_failed);
    if (assembly_failed.load(std::memory_order_relaxed)) return;
    for (index_t c = next_chunk.fetch_add(1, std::memory_order_relaxed); c < chunks;
         c = next_chunk.fetch_add(1, std::memory_order_relaxed)) {
      const index_t j0 = c * column_chunk;
      const index_t j1 = std::min(n, j0 + column_chunk);
      if (stream_q) {
        double* formed = scratch + per_worker * static_cast<std::size_t>(t) + lanes_part;
        for (index_t j = j0; j < j1; ++j) {
          quotients_of_columns(assembly_set, n, 0, 1, work + j * ldw, ldw, z, formed, n);
          if (check) check->column(j, formed);
          write_lane_column(n, formed, 1, 0, q + j * ldq);
        }
        continue;
      }
      quotients_of_columns(assembly_set, n, j0, j1, work, ldw, z, q, ldq);
      if (check) {
        for (index_t j = j0; j < j1; ++j) check->column(j, q + j * ldq);
      }
    }
    if (stream_q) lane_columns_written();
  };

  const auto worker = [&](int t) {
    // Every slab is touched before any root writes its column.
    if (touch_first) fresh.share();
    try {
      roots(t);
    } catch (...) {
      // Nobody is to wait for the item this task held.
      roots_signal.settle(kRootsFailed);
      throw;
    }
    if (!vectors) return;
    try {
      assembly(t);
    } catch (...) {
      // Nor for the row block.
      assembly_failed.store(true, std::memory_order_relaxed);
      throw;
    }
  };
  try {
    if (faults) {
      parallel_for(workers, worker, StartWithFaults{faults});
    } else {
      parallel_for(workers, worker);
    }
  } catch (...) {
    // Until the last root was in, nothing but the outputs was written.
    if (roots_signal.now() != kRootsDone) return false;
    throw;
  }

  return true;
}

}  // namespace sorvenat
