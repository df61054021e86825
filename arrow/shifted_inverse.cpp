#include "arrow/shifted_inverse.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "accurate/accurate_roots.h"
#include "accurate/pole_runs.h"
#include "arrow/arrowhead_roots.h"
#include "arrow/pole_order.h"
#include "driver/execution_plan.h"
#include "driver/parallel_for.h"
#include "guard/power_of_two.h"
#include "guard/rank_one_scaling.h"

namespace sorvenat::arrow {
namespace {

// The arrowhead times 2^e (exact for the normal range): its largest entry,
// or ||z||, brought to [1, 2), so that sigma and the reciprocals below stay
// far inside the range. What falls below it rounds within eps ||A||. Its
// rows come sorted by d (ties in the caller's order), row r being the
// caller's rows[r]: the rank-one solver and the pooling then find them in
// order, and only one sort is paid.
struct ScaledArrowhead {
  std::vector<double> d, z;
  std::vector<std::size_t> rows;
  double alpha = 0.0;
  double z_norm = 0.0;
  int exponent = 0;
};

ScaledArrowhead scaled_arrowhead(std::span<const double> d, std::span<const double> z,
                                 double alpha) {
  ScaledArrowhead a;
  const double z_norm = guard::scaled_norm(static_cast<index_t>(z.size()), z.data());
  double size = std::max(std::fabs(alpha), z_norm);
  for (const double v : d) size = std::max(size, std::fabs(v));
  a.exponent = -guard::exponent_of(size);
  const std::size_t n = d.size();
  a.rows = ascending_rows(d);
  a.d.resize(n);
  a.z.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t r = a.rows[j];
    a.d[j] = guard::times_power_of_two(d[r], a.exponent);
    a.z[j] = guard::times_power_of_two(z[r], a.exponent);
  }
  a.alpha = guard::times_power_of_two(alpha, a.exponent);
  a.z_norm = guard::times_power_of_two(z_norm, a.exponent);  // (only bounds the spectrum)
  return a;
}

// The inverse of sigma I - A as a rank-one problem (arrowhead_eig.h): poles
// 0 and 1/(sigma - d_j), weights 1 and z_j/(sigma - d_j), rho = 1/s,
// ascending as they stand (alpha's row first). With sigma above the
// spectrum mu = 1/(sigma - lambda) ascends with lambda, so the columns come
// in lambda's order.
struct ShiftedInverse {
  double sigma = 0.0;
  std::vector<double> pole, weight;
  double rho = 0.0;
};

ShiftedInverse shifted_inverse(const ScaledArrowhead& a) {
  // Every eigenvalue lies in [low, high] (Gershgorin on the row of alpha
  // and the columns' interlacing: within ||z|| of the range of d and
  // alpha). sigma one width above: every sigma - lambda in [width,
  // 2 width], so that 1/mu loses nothing to cancellation, and s >= width.
  double low = a.alpha;
  double high = a.alpha;
  for (const double v : a.d) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  low -= a.z_norm;
  high += a.z_norm;
  const double width = high - low;
  ShiftedInverse inv;
  inv.sigma = high + width;
  const std::size_t n = a.d.size();
  inv.pole.resize(n + 1);
  inv.weight.resize(n + 1);
  double sum = 0.0;
  inv.pole[0] = 0.0;
  inv.weight[0] = 1.0;
  for (std::size_t j = 0; j < n; ++j) {
    const double gap = inv.sigma - a.d[j];
    inv.pole[j + 1] = 1.0 / gap;
    inv.weight[j + 1] = a.z[j] / gap;
    sum += a.z[j] * inv.weight[j + 1];
  }
  inv.rho = 1.0 / ((inv.sigma - a.alpha) - sum);
  return inv;
}

// The arrowhead's secular equation over its runs of equal poles
// (accurate/pole_runs.h) and the eigenvalues that are poles, ascending: all
// of a weightless run, all but one of a weighted one.
struct PooledArrowhead {
  accurate::AccurateSecular secular;
  std::vector<double> weight;  // sqrt(w_j) (|z_j| for a run of one), as the lane kernels take it
  std::vector<double> poles;
};

// Any positive square keeps a pole (A is of size about 1).
constexpr double kSmallestSquare = 0x1p-1074;

PooledArrowhead pooled_arrowhead(const ScaledArrowhead& a) {
  const std::size_t n = a.d.size();
  const std::vector<double>& d = a.d;
  const std::vector<double>& z = a.z;
  PooledArrowhead p;
  p.weight.reserve(n);
  p.secular.arrowhead = true;
  p.secular.alpha = a.alpha;
  const std::vector<accurate::PoleRun> runs = accurate::pooled_runs(
      static_cast<index_t>(n), d.data(), z.data(), kSmallestSquare, p.secular);
  for (const accurate::PoleRun& run : runs) {
    if (run.weighted) {
      p.weight.push_back(run.count == 1 ? std::fabs(z[static_cast<std::size_t>(run.first)])
                                        : std::sqrt(p.secular.weight_hi[p.weight.size()]));
    }
    p.poles.insert(p.poles.end(),
                   static_cast<std::size_t>(run.weighted ? run.count - 1 : run.count),
                   d[static_cast<std::size_t>(run.first)]);
  }
  if (!p.secular.pole.empty()) accurate::complete_secular(p.secular);
  return p;
}

// Every root finished on the arrowhead's own equation (arrowhead_roots.h):
// through the inverse an eigenvalue carries mu's error times
// (sigma - lambda)^2, up to about 4 width/||A|| times the rank-one solver's
// own (70 eps ||A|| seen), and the linear term becomes s - 1/mu, which
// cancels; from a start that close a root takes one pass over the poles as
// a rule.
void finish_roots(const ExecutionPlan& plan, const PooledArrowhead& p,
                  std::vector<double>& values) {
  const accurate::AccurateSecular& s = p.secular;
  if (s.pole.empty()) return;
  if (p.poles.size() + s.pole.size() + 1 != values.size()) return;  // (the counts always add up)
  // Root i is found in its bracket (p_{i-1}, p_i) whatever its start; the
  // start, the value in its place when the poles at or below p_{i-1} come
  // first, only saves steps. The values are then the roots and the poles
  // merged.
  std::vector<double> starts(s.pole.size() + 1);
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t below =
        k == 0 ? 0
               : static_cast<std::size_t>(
                     std::upper_bound(p.poles.begin(), p.poles.end(), s.pole[k - 1]) -
                     p.poles.begin());
    starts[k] = values[std::min(k + below, values.size() - 1)];
  }
  const std::vector<double> roots = finished_roots(plan, s, p.weight, starts);
  std::merge(roots.begin(), roots.end(), p.poles.begin(), p.poles.end(), values.begin());
}

// Column by column, the rows of the inverse's order (alpha's first, then d
// sorted) put back in the caller's (d as given, alpha last).
void put_rows_back(const CallContext& context, const ScaledArrowhead& a, double* q,
                   std::ptrdiff_t ldq) {
  const std::size_t n = a.rows.size();
  std::atomic<std::size_t> next{0};
  parallel_for(plan_for(context, static_cast<index_t>(n + 1)).threads, [&](int) {
    std::vector<double> column(n + 1);
    for (std::size_t j = next.fetch_add(1); j <= n; j = next.fetch_add(1)) {
      double* out = q + static_cast<std::ptrdiff_t>(j) * ldq;
      std::copy(out, out + n + 1, column.begin());
      for (std::size_t r = 0; r < n; ++r) out[a.rows[r]] = column[r + 1];
      out[n] = column[0];
    }
  });
}

}  // namespace

EigStatus normwise_arrowhead(const CallContext& context, std::span<const double> d,
                             std::span<const double> z, double alpha, std::span<double> lambda,
                             double* q, std::ptrdiff_t ldq) {
  const ScaledArrowhead a = scaled_arrowhead(d, z, alpha);
  const std::size_t order = a.d.size() + 1;
  const ShiftedInverse inv = shifted_inverse(a);
  std::vector<double> mu(order);
  const EigStatus status = rank_one_eig(context, inv.pole, inv.weight, inv.rho, mu, q, ldq);
  if (status != EigStatus::kOk) return status;
  if (q != nullptr) put_rows_back(context, a, q, ldq);
  std::vector<double> values(order);
  for (std::size_t j = 0; j < order; ++j) values[j] = inv.sigma - 1.0 / mu[j];
  const PooledArrowhead pooled = pooled_arrowhead(a);
  // One pass over the poles per root: planned for the whole order, as the
  // solve before it, since on fewer threads this pass alone took longer
  // than the solve at n = 1000 (1.8x rank_one_eig on 15 threads, 1.6x now).
  finish_roots(plan_for(context, static_cast<index_t>(order)), pooled, values);
  for (std::size_t j = 0; j < order; ++j) {
    lambda[j] = guard::times_power_of_two(values[j], -a.exponent);
  }
  return EigStatus::kOk;
}

}  // namespace sorvenat::arrow
