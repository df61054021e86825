#include "arrow/accurate_arrowhead.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "accurate/accurate_roots.h"
#include "accurate/accurate_vectors.h"
#include "accurate/double_double.h"
#include "accurate/pole_runs.h"
#include "arrow/pole_order.h"
#include "arrow/shifted_inverse.h"
#include "driver/execution_plan.h"
#include "driver/large_pages.h"
#include "driver/parallel_for.h"
#include "guard/power_of_two.h"
#include "guard/rank_one_scaling.h"

namespace sorvenat::arrow {
namespace {

using accurate::AccurateRoot;
using accurate::AccurateSecular;

// The smallest distance from a root to its nearest pole (or 0) that keeps
// 53 bits of its offset and of the double-double parts formed from it, A
// being of size about 1: 2^-969 = 2^53 times the smallest normal double
// (as the rank-one problem's relative path, accurate/accurate_eig.cpp).
constexpr double kSmallestOffset = 0x1p-969;

bool exact_times(std::span<const double> x, int e) {
  return std::all_of(x.begin(), x.end(), [e](double v) {
    return guard::times_power_of_two(guard::times_power_of_two(v, e), -e) == v;
  });
}

// The arrowhead times 2^a (d, z and alpha alike): its size, max(max|d|,
// |alpha|, ||z||), near 1, when that is exact.
int exact_exponent(std::span<const double> d, std::span<const double> z, double alpha) {
  double size =
      std::max(std::fabs(alpha), guard::scaled_norm(static_cast<index_t>(z.size()), z.data()));
  for (const double v : d) size = std::max(size, std::fabs(v));
  const int a = -guard::exponent_of(size);
  const double alphas[1] = {alpha};
  return exact_times(d, a) && exact_times(z, a) && exact_times(alphas, a) ? a : 0;
}

using Run = accurate::PoleRun;

// The smallest square that keeps a pole: any positive one.
constexpr double kSmallestSquare = 0x1p-1074;

// One column of the result: a root, or a pole's eigenvector from its run.
struct Column {
  double value;   // the eigenvalue as returned
  index_t root;   // index into the roots, or -1
  index_t run;    // index into the runs when a pole
  index_t basis;  // the basis vector of the run
};

// Starts for the roots: the normwise eigenvalues of the arrowhead the
// secular equation stands for (its poles, weights sqrt(w_j), alpha).
std::vector<double> normwise_starts(const CallContext& context, const AccurateSecular& s) {
  const std::size_t m = s.pole.size();
  std::vector<double> weight(m), start(m + 1, std::nan(""));
  for (std::size_t j = 0; j < m; ++j) weight[j] = std::sqrt(s.weight_hi[j]);
  if (normwise_arrowhead(context, s.pole, weight, s.alpha, start, nullptr, 0) != EigStatus::kOk) {
    std::fill(start.begin(), start.end(), std::nan(""));
  }
  return start;
}

// The sorted arrowhead (d ascending): lambda (n + 1) and q (n + 1 rows
// and columns, leading dimension n + 1), or false (accurate_arrowhead.h).
bool sorted_arrowhead(const CallContext& context, const std::vector<double>& ds,
                      const std::vector<double>& zs, double alpha, double* lambda, double* q) {
  const auto n = static_cast<index_t>(ds.size());
  const index_t rows = n + 1;
  const int a = exact_exponent(ds, zs, alpha);
  std::vector<double> d(ds.size()), z(zs.size());
  for (std::size_t r = 0; r < ds.size(); ++r) {
    d[r] = guard::times_power_of_two(ds[r], a);
    z[r] = guard::times_power_of_two(zs[r], a);
  }

  // Runs of equal poles; each weighted run is one pole of the secular
  // equation with the exact squares of its weights summed.
  AccurateSecular secular;
  secular.arrowhead = true;
  secular.alpha = guard::times_power_of_two(alpha, a);
  const std::vector<Run> runs =
      accurate::pooled_runs(n, d.data(), z.data(), kSmallestSquare, secular);
  const auto m = static_cast<index_t>(secular.pole.size());
  if (m > 0) accurate::complete_secular(secular);

  // The m + 1 roots, each on its own (alpha itself, with e_n, without poles).
  std::vector<AccurateRoot> roots(static_cast<std::size_t>(m) + 1);
  const int threads = plan_for(context, std::max<index_t>(m, 1)).threads;
  if (m == 0) {
    roots[0] = {secular.alpha, 0.0, 1.0, false};
  } else {
    const std::vector<double> start = normwise_starts(context, secular);
    std::atomic<index_t> next{0};
    parallel_for(threads, [&](int) {
      for (index_t i = next.fetch_add(1); i <= m; i = next.fetch_add(1)) {
        const auto k = static_cast<std::size_t>(i);
        roots[k] = accurate::accurate_root(secular, i, start[k], 0.0);
      }
    });
  }
  // Offsets below what doubles resolve relatively: the normwise path.
  for (const AccurateRoot& root : roots) {
    if (!(std::isfinite(root.tau) && root.nearest >= kSmallestOffset)) return false;
  }

  // Roots and poles merged in ascending order; a root that rounds onto a
  // pole goes before it when it lies below it (the exact eigenvalues'
  // order), so that its vector's column is the one of its place.
  std::vector<Column> root_columns, pole_columns;
  for (index_t i = 0; i <= m; ++i) {
    const AccurateRoot& root = roots[static_cast<std::size_t>(i)];
    root_columns.push_back({guard::times_power_of_two(root.origin + root.tau, -a), i, -1, 0});
  }
  for (index_t k = 0; k < static_cast<index_t>(runs.size()); ++k) {
    const Run& run = runs[static_cast<std::size_t>(k)];
    const index_t copies = run.weighted ? run.count - 1 : run.count;
    for (index_t c = 0; c < copies; ++c) pole_columns.push_back({ds[run.first], -1, k, c});
  }
  const auto root_below = [&](const Column& root, const Column& pole) {
    if (root.value != pole.value) return root.value < pole.value;
    const AccurateRoot& r = roots[static_cast<std::size_t>(root.root)];
    const double p = d[static_cast<std::size_t>(runs[static_cast<std::size_t>(pole.run)].first)];
    return (r.origin - p) + r.tau < 0.0;
  };
  std::vector<Column> columns(static_cast<std::size_t>(rows));
  std::size_t next_root = 0, next_pole = 0;
  for (Column& column : columns) {
    const bool root_first = next_root < root_columns.size() &&
                            (next_pole == pole_columns.size() ||
                             root_below(root_columns[next_root], pole_columns[next_pole]));
    column = root_first ? root_columns[next_root++] : pole_columns[next_pole++];
  }
  for (index_t j = 0; j < rows; ++j) lambda[j] = columns[static_cast<std::size_t>(j)].value;
  if (q == nullptr) return true;

  // The roots' vectors see the problem as solved: a run whose weights'
  // squares vanish has no pole in it, and its rows are 0 in those vectors.
  std::vector<double> z_solved(z);
  for (const Run& run : runs) {
    if (!run.weighted)
      std::fill(z_solved.begin() + run.first, z_solved.begin() + run.first + run.count, 0.0);
  }
  // The entries' scale (accurate_vectors.h) for the largest weight, the
  // last entry's 1 among them.
  double largest = 1.0;
  for (const double w : z_solved) largest = std::max(largest, std::fabs(w));
  const double scale = guard::power_of_two(1019 - guard::exponent_of(largest));
  std::atomic<index_t> next{0};
  parallel_for(threads, [&](int) {
    for (index_t j = next.fetch_add(1); j < rows; j = next.fetch_add(1)) {
      const Column& c = columns[static_cast<std::size_t>(j)];
      double* out = q + static_cast<std::ptrdiff_t>(j) * rows;
      if (c.root >= 0) {
        accurate::accurate_arrowhead_vector(n, d.data(), z_solved.data(),
                                            roots[static_cast<std::size_t>(c.root)], scale, out);
        continue;
      }
      std::fill(out, out + rows, 0.0);
      const Run& run = runs[static_cast<std::size_t>(c.run)];
      if (run.weighted) {
        accurate::run_basis_vector(run.count, z.data() + run.first, c.basis, out + run.first);
      } else {
        out[run.first + c.basis] = 1.0;
      }
    }
  });
  return true;
}

}  // namespace

bool accurate_arrowhead(const CallContext& context, std::span<const double> d,
                        std::span<const double> z, double alpha, std::span<double> lambda,
                        double* q, std::ptrdiff_t ldq) {
  const std::size_t n = d.size();
  const std::size_t order = n + 1;
  const std::vector<std::size_t> rows = ascending_rows(d);
  std::vector<double> ds(n), zs(n);
  for (std::size_t r = 0; r < n; ++r) {
    ds[r] = d[rows[r]];
    zs[r] = z[rows[r]];
  }
  // Left uninitialised: every column is written in full, over the threads.
  const std::unique_ptr<double[]> solved(q != nullptr ? new double[order * order] : nullptr);
  if (q != nullptr) advise_large_pages(solved.get(), order * order * sizeof(double));
  if (!sorted_arrowhead(context, ds, zs, alpha, lambda.data(), solved.get())) {
    return false;
  }
  if (q == nullptr) return true;
  // The caller's row order; alpha's row stays last.
  std::atomic<std::size_t> next{0};
  parallel_for(plan_for(context, static_cast<index_t>(order)).threads, [&](int) {
    for (std::size_t j = next.fetch_add(1); j < order; j = next.fetch_add(1)) {
      const double* column = solved.get() + j * order;
      double* out = q + static_cast<std::ptrdiff_t>(j) * ldq;
      for (std::size_t r = 0; r < n; ++r) out[rows[r]] = column[r];
      out[n] = column[n];
    }
  });
  return true;
}

}  // namespace sorvenat::arrow
