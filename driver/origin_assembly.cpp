#include "driver/origin_assembly.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "driver/first_touch.h"
#include "driver/parallel_for.h"
#include "driver/root_sweep.h"
#include "solver/secular_root.h"

namespace sorvenat {
namespace {

// Rows per block of the assembly.
constexpr index_t kBlockRows = 64;

// Slabs of q (2 MiB each) from which the first touches are shared out.
constexpr std::size_t kSlabsWorthTouching = 2;

// d_i - lambda_j for root j found at origin (k, tau).
inline double distance(const double* d, index_t i, const RootOrigin& root) {
  return (d[i] - d[root.k]) - root.tau;
}

// Rows [r0, r1): the running products w_i = delta_ii prod_{j != i}
// delta_ij/(d_i - d_j) (ascending j), z-hat_i = sign(z_i) sqrt(-w_i), and the
// quotients z-hat_i / delta_ij. w is scratch of r1 - r0 doubles.
void assemble_rows(index_t n, index_t r0, index_t r1, const double* d, const double* z,
                   const RootOrigin* origins, double* q, std::ptrdiff_t ldq, double* w) {
  for (index_t i = r0; i < r1; ++i) w[i - r0] = distance(d, i, origins[i]);
  for (index_t j = 0; j < n; ++j) {
    const RootOrigin& root = origins[j];
    const double dk = d[root.k];
    const double dj = d[j];
    // Two plain runs, below and above row j, which the compiler vectorises.
    const auto factor_in = [&](index_t from, index_t to) {
      for (index_t i = from; i < to; ++i) {
        w[i - r0] = (((d[i] - dk) - root.tau) / (d[i] - dj)) * w[i - r0];
      }
    };
    factor_in(r0, std::clamp(j, r0, r1));
    factor_in(std::clamp(j + 1, r0, r1), r1);
  }
  // For interlacing roots every product is negative; a positive one gives
  // NaN, which the caller's checks report.
  for (index_t i = r0; i < r1; ++i) {
    const double root = std::fabs(std::sqrt(-w[i - r0]));
    w[i - r0] = z[i] < 0.0 ? -root : root;
  }
  for (index_t j = 0; j < n; ++j) {
    const RootOrigin& root = origins[j];
    const double dk = d[root.k];
    double* column = q + static_cast<std::ptrdiff_t>(j) * ldq;
    for (index_t i = r0; i < r1; ++i) column[i] = w[i - r0] / ((d[i] - dk) - root.tau);
  }
}

}  // namespace

void roots_with_origins(const ExecutionPlan& plan, index_t n, const double* d, const double* z,
                        double rho, double* lambda, double* work, RootOrigin* origins) {
  const LaneKernels* kernels = lane_kernels(plan.simd);
  bool swept = false;
  if (plan.threads > 1 || kernels != nullptr) {
    // Without vectors the sweep reads z and writes nothing of it.
    swept = sweep_roots(kernels, plan.threads, n, d, const_cast<double*>(z), rho, lambda, work, 1,
                        false, nullptr, 1, plan.faults, origins);
  }
  if (swept) return;
  for (index_t i = 1; i <= n; ++i)
    settled_root(n, i, d, z, work, rho, &lambda[i - 1], &origins[i - 1]);
}

void assemble_from_origins(int threads, index_t n, const double* d, const double* z,
                           const RootOrigin* origins, double* q, std::ptrdiff_t ldq) {
  const index_t blocks = (n + kBlockRows - 1) / kBlockRows;
  const int workers = static_cast<int>(std::min<index_t>(std::max(threads, 1), blocks));
  std::atomic<index_t> next{0};
  // Each thread writes rows of every column: on fresh pages the threads
  // would fault the same pages in turn.
  FirstTouch fresh(q, static_cast<std::size_t>(ldq) * static_cast<std::size_t>(n));
  const bool touch_first = workers > 1 && fresh.spans(kSlabsWorthTouching);
  if (touch_first) fresh.advise_large_pages();
  parallel_for(workers, [&](int) {
    std::vector<double> w(static_cast<std::size_t>(kBlockRows));
    if (touch_first) fresh.share();
    for (index_t b = next.fetch_add(1); b < blocks; b = next.fetch_add(1)) {
      const index_t r0 = b * kBlockRows;
      assemble_rows(n, r0, std::min(n, r0 + kBlockRows), d, z, origins, q, ldq, w.data());
    }
  });
}

}  // namespace sorvenat
