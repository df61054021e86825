#include "arrow/shifted_inverse.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <vector>

#include "accurate/accurate_roots.h"
#include "driver/execution_plan.h"
#include "driver/parallel_for.h"
#include "guard/power_of_two.h"
#include "guard/rank_one_scaling.h"

namespace sorvenat::arrow {
namespace {

// The arrowhead times 2^e (exact for the normal range): its largest entry,
// or ||z||, brought to [1, 2), so that sigma and the reciprocals below stay
// far inside the range. What falls below it rounds within eps ||A||.
struct ScaledArrowhead {
  std::vector<double> d, z;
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
  a.d.resize(d.size());
  a.z.resize(z.size());
  for (std::size_t j = 0; j < d.size(); ++j) {
    a.d[j] = guard::times_power_of_two(d[j], a.exponent);
    a.z[j] = guard::times_power_of_two(z[j], a.exponent);
  }
  a.alpha = guard::times_power_of_two(alpha, a.exponent);
  a.z_norm = guard::scaled_norm(static_cast<index_t>(a.z.size()), a.z.data());
  return a;
}

// The inverse of sigma I - A as a rank-one problem (arrowhead_eig.h): poles
// 1/(sigma - d_j) and 0, weights z_j/(sigma - d_j) and 1, rho = 1/s. With
// sigma above the spectrum mu = 1/(sigma - lambda) ascends with lambda, so
// the columns come in lambda's order.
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
  for (std::size_t j = 0; j < n; ++j) {
    const double gap = inv.sigma - a.d[j];
    inv.pole[j] = 1.0 / gap;
    inv.weight[j] = a.z[j] / gap;
    sum += a.z[j] * inv.weight[j];
  }
  inv.pole[n] = 0.0;
  inv.weight[n] = 1.0;
  inv.rho = 1.0 / ((inv.sigma - a.alpha) - sum);
  return inv;
}

// The arrowhead's secular equation over its runs of equal poles, sorted
// (accurate/accurate_roots.h), and each run's place in it.
struct PooledArrowhead {
  accurate::AccurateSecular secular;
  struct Run {
    double pole;
    std::size_t count;
    index_t pooled;  // index into secular.pole, or -1: no weight
  };
  std::vector<Run> runs;  // ascending
};

PooledArrowhead pooled_arrowhead(const ScaledArrowhead& a) {
  const std::size_t n = a.d.size();
  std::vector<std::size_t> rows(n);
  std::iota(rows.begin(), rows.end(), std::size_t{0});
  std::sort(rows.begin(), rows.end(), [&](auto x, auto y) { return a.d[x] < a.d[y]; });
  PooledArrowhead p;
  p.secular.arrowhead = true;
  p.secular.alpha = a.alpha;
  for (std::size_t first = 0; first < n;) {
    std::size_t end = first;
    accurate::DoubleDouble squares;
    for (; end < n && a.d[rows[end]] == a.d[rows[first]]; ++end) {
      squares = squares + accurate::two_product(a.z[rows[end]], a.z[rows[end]]);
    }
    index_t pooled = -1;
    if (squares.hi > 0.0) {
      pooled = static_cast<index_t>(p.secular.pole.size());
      p.secular.pole.push_back(a.d[rows[first]]);
      p.secular.weight_hi.push_back(squares.hi);
      p.secular.weight_lo.push_back(squares.lo);
    }
    p.runs.push_back({a.d[rows[first]], end - first, pooled});
    first = end;
  }
  if (!p.secular.pole.empty()) accurate::complete_secular(p.secular);
  return p;
}

// Every root finished on the arrowhead's own equation (in plain arithmetic,
// double-double where its terms cancel and for the outer two): through the
// inverse an eigenvalue carries mu's error times (sigma - lambda)^2, up to
// about 4 width/||A|| times the rank-one solver's own (70 eps ||A|| seen),
// and the linear term becomes s - 1/mu, which cancels; from a start that
// close a root takes one or two evaluations, O(n) each.
void finish_roots(int threads_for_roots, const PooledArrowhead& p, std::vector<double>& values) {
  const accurate::AccurateSecular& s = p.secular;
  if (s.pole.empty()) return;
  std::vector<double> poles;  // the eigenvalues that are poles, ascending
  for (const PooledArrowhead::Run& run : p.runs) {
    poles.insert(poles.end(), run.pooled >= 0 ? run.count - 1 : run.count, run.pole);
  }
  // Root i is found by its bracket (p_{i-1}, p_i) whatever its start; the
  // start, the value in its place when the poles at or below p_{i-1} come
  // first, only saves steps. The values are then the roots and the poles
  // merged.
  const auto roots = static_cast<index_t>(s.pole.size() + 1);
  if (poles.size() + s.pole.size() + 1 != values.size()) return;  // (the counts always add up)
  const std::vector<double> starts(values);
  std::vector<double> root_values(s.pole.size() + 1);
  std::atomic<index_t> next{0};
  parallel_for(threads_for_roots, [&](int) {
    for (index_t i = next.fetch_add(1); i < roots; i = next.fetch_add(1)) {
      const auto k = static_cast<std::size_t>(i);
      const std::size_t below =
          k == 0 ? 0
                 : static_cast<std::size_t>(
                       std::upper_bound(poles.begin(), poles.end(), s.pole[k - 1]) - poles.begin());
      const double start = starts[std::min(k + below, starts.size() - 1)];
      const accurate::AccurateRoot root = accurate::accurate_root(s, i, start, 0.0);
      root_values[k] = root.origin + root.tau;
    }
  });
  std::merge(root_values.begin(), root_values.end(), poles.begin(), poles.end(), values.begin());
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
  std::vector<double> values(order);
  for (std::size_t j = 0; j < order; ++j) values[j] = inv.sigma - 1.0 / mu[j];
  const PooledArrowhead pooled = pooled_arrowhead(a);
  finish_roots(plan_for(context, static_cast<index_t>(order)).threads, pooled, values);
  for (std::size_t j = 0; j < order; ++j) {
    lambda[j] = guard::times_power_of_two(values[j], -a.exponent);
  }
  return EigStatus::kOk;
}

}  // namespace sorvenat::arrow
