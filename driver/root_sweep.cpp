// The roots are independent of each other: each reads d, z and rho and
// writes only its own lambda and delta vector. So they can be computed in any
// order and on any thread with the same bits. The interior roots are handed
// out in small groups to whichever thread is free; the largest root is
// computed last, on the calling thread, so that without eigenvectors the work
// vector ends holding its delta vector, as after the one-thread sweep.
#include "root_sweep.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "parallel_for.h"
#include "secular_root.h"

namespace sorvenat {
namespace {

// Interior roots per group.
constexpr index_t kGroup = 4;

}  // namespace

void sweep_roots(int threads, index_t n, const double* d, const double* z, const double* rho,
                 double* lambda, double* work, std::ptrdiff_t ldw, bool vectors) {
  const index_t interior = n - 1;
  const index_t group = kGroup;
  const index_t groups = (interior + group - 1) / group;
  const int workers = static_cast<int>(std::min<index_t>(std::max(threads, 1), groups));

  // A delta vector for each worker that has no column of its own (worker 0
  // uses `work`).
  const std::size_t per_worker = vectors ? 0 : static_cast<std::size_t>(n);
  std::vector<double> scratch(per_worker * static_cast<std::size_t>(workers - 1));

  std::atomic<index_t> next_group{0};
  const auto worker = [&](int t) {
    double* own = nullptr;
    if (!vectors) {
      own = (t == 0) ? work : scratch.data() + per_worker * static_cast<std::size_t>(t - 1);
    }
    for (;;) {
      const index_t g = next_group.fetch_add(1, std::memory_order_relaxed);
      if (g >= groups) break;
      const index_t first = g * group;
      const index_t count = std::min(group, interior - first);
      for (index_t i = first + 1; i <= first + count; ++i) {
        double* target = vectors ? work + (i - 1) * ldw : own;
        secular_root(&n, &i, d, z, target, rho, &lambda[i - 1]);
      }
    }
  };
  parallel_for(workers, worker);

  double* last = vectors ? work + (n - 1) * ldw : work;
  secular_root(&n, &n, d, z, last, rho, &lambda[n - 1]);
}

}  // namespace sorvenat
