#include "arrow/shifted_inverse.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "accurate/accurate_roots.h"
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

// The inverse of A - sigma I as a rank-one problem (arrowhead_eig.h): poles
// 1/(d_j - sigma) and 0, weights z_j/(d_j - sigma) and -1, rho = 1/s.
struct ShiftedInverse {
  double sigma = 0.0;
  std::vector<double> pole, weight;
  double rho = 0.0;
};

ShiftedInverse shifted_inverse(const ScaledArrowhead& a) {
  // Every eigenvalue lies in [low, high] (Gershgorin on the row of alpha
  // and the columns' interlacing: within ||z|| of the range of d and
  // alpha). sigma one width below: every lambda - sigma in [width,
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
  inv.sigma = low - width;
  const std::size_t n = a.d.size();
  inv.pole.resize(n + 1);
  inv.weight.resize(n + 1);
  double sum = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    const double gap = a.d[j] - inv.sigma;
    inv.pole[j] = 1.0 / gap;
    inv.weight[j] = a.z[j] / gap;
    sum += a.z[j] * inv.weight[j];
  }
  inv.pole[n] = 0.0;
  inv.weight[n] = -1.0;
  inv.rho = 1.0 / ((a.alpha - inv.sigma) - sum);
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

// The root next to pooled pole k that the rank-one solver deflated onto
// it: g = w_k/(p_k - lambda) + rest(lambda) puts it at p_k + w_k/rest(p_k)
// to first order, above p_k for rest > 0; finished from there.
double root_by_pole(const accurate::AccurateSecular& s, index_t k) {
  const auto kk = static_cast<std::size_t>(k);
  const double pole = s.pole[kk];
  double rest = pole - s.alpha;
  for (std::size_t j = 0; j < s.pole.size(); ++j) {
    if (j != kk) rest += s.weight_hi[j] / (s.pole[j] - pole);
  }
  const double offset = s.weight_hi[kk] / rest;
  const accurate::AccurateRoot root =
      accurate::accurate_root(s, rest > 0.0 ? k + 1 : k, pole, offset);
  return root.origin + root.tau;
}

// The eigenvalues the rank-one solver deflated (mu a pole 1/(d_j - sigma)
// exactly: a weight negligible or a pole folded at its tolerance, relative
// to the inverse's norm) carry that tolerance times (lambda - sigma)^2, up
// to about 40 eps ||A||. They are set from the arrowhead's own equation: of
// a run of g equal poles with weight, g - 1 are the pole itself (g without
// weight), and one more among them is the root next to it. (values[j] is
// the eigenvalue of mu[order - 1 - j].)
void finish_deflated(const PooledArrowhead& p, const ShiftedInverse& inv,
                     const std::vector<double>& mu, std::vector<double>& values) {
  const std::size_t order = values.size();
  std::size_t j = 0;
  for (const PooledArrowhead::Run& run : p.runs) {
    const double pole = 1.0 / (run.pole - inv.sigma);
    while (j < order && mu[order - 1 - j] > pole) ++j;
    std::size_t count = 0;
    while (j + count < order && mu[order - 1 - j - count] == pole) ++count;
    const std::size_t exact = run.pooled >= 0 ? run.count - 1 : run.count;
    for (std::size_t c = 0; c < count; ++c) {
      values[j + c] = c < exact ? run.pole : root_by_pole(p.secular, run.pooled);
    }
    j += count;
  }
}

// The outer eigenvalues finished on the arrowhead's own secular equation
// too (in double-double): through the inverse they carry mu's error times
// (lambda - sigma)^2, largest at the far end from sigma (up to about 20 eps
// ||A|| for the largest), while the finished root is within a few eps of
// itself; two roots cost O(n). Each goes past the weightless poles beyond
// it (eigenvalues themselves).
void finish_outer_roots(const PooledArrowhead& p, std::vector<double>& values) {
  const accurate::AccurateSecular& s = p.secular;
  if (s.pole.empty()) return;
  const auto m = static_cast<index_t>(s.pole.size());
  const accurate::AccurateRoot low = accurate::accurate_root(s, 0, values.front(), 0.0);
  const accurate::AccurateRoot high = accurate::accurate_root(s, m, values.back(), 0.0);
  const double lowest = low.origin + low.tau;
  const double highest = high.origin + high.tau;
  std::size_t below = 0, above = 0;
  for (const PooledArrowhead::Run& run : p.runs) {
    if (run.pooled >= 0) continue;
    if (run.pole < lowest) below += run.count;
    if (run.pole > highest) above += run.count;
  }
  values[below] = lowest;
  values[values.size() - 1 - above] = highest;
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
  // mu ascending is lambda descending.
  std::vector<double> values(order);
  for (std::size_t j = 0; j < order; ++j) values[j] = inv.sigma + 1.0 / mu[order - 1 - j];
  const PooledArrowhead pooled = pooled_arrowhead(a);
  finish_deflated(pooled, inv, mu, values);
  finish_outer_roots(pooled, values);
  // (Each finished value lies within the normwise error of the one it
  // replaced: kept in order against its neighbours.)
  for (std::size_t j = 1; j < order; ++j) values[j] = std::max(values[j], values[j - 1]);
  for (std::size_t j = 0; j < order; ++j) {
    lambda[j] = guard::times_power_of_two(values[j], -a.exponent);
  }
  if (q != nullptr) {
    for (std::size_t j = 0; j < order / 2; ++j) {
      std::swap_ranges(q + j * ldq, q + j * ldq + order, q + (order - 1 - j) * ldq);
    }
  }
  return EigStatus::kOk;
}

}  // namespace sorvenat::arrow
