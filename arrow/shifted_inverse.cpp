#include "arrow/shifted_inverse.h"

#include <algorithm>
#include <cmath>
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

// The outer eigenvalues finished on the arrowhead's own secular equation
// (accurate/accurate_roots.h, in double-double): through the inverse they
// carry mu's error times (lambda - sigma)^2, largest at the far end from
// sigma (up to about 20 eps ||A|| for the largest), while the finished
// root is within a few eps of itself; two roots cost O(n). The poles need
// no order but their smallest first and largest last, nor pooling (equal
// poles give g the same value); zero weights are no poles of g.
void finish_outer_roots(const ScaledArrowhead& a, std::vector<double>& values) {
  accurate::AccurateSecular s;
  s.arrowhead = true;
  s.alpha = a.alpha;
  for (std::size_t j = 0; j < a.d.size(); ++j) {
    const accurate::DoubleDouble w = accurate::two_product(a.z[j], a.z[j]);
    if (w.hi == 0.0) continue;
    s.pole.push_back(a.d[j]);
    s.weight_hi.push_back(w.hi);
    s.weight_lo.push_back(w.lo);
  }
  if (s.pole.empty()) return;
  const auto lowest = std::min_element(s.pole.begin(), s.pole.end()) - s.pole.begin();
  for (auto* v : {&s.pole, &s.weight_hi, &s.weight_lo}) std::swap((*v)[0], (*v)[lowest]);
  const auto highest = std::max_element(s.pole.begin(), s.pole.end()) - s.pole.begin();
  for (auto* v : {&s.pole, &s.weight_hi, &s.weight_lo}) std::swap((*v)[highest], v->back());
  accurate::complete_secular(s);
  const auto m = static_cast<index_t>(s.pole.size());
  const accurate::AccurateRoot low = accurate::accurate_root(s, 0, values.front(), 0.0);
  const accurate::AccurateRoot high = accurate::accurate_root(s, m, values.back(), 0.0);
  // (Each inside its bracket, beyond every pole: the order stays.)
  values.front() = low.origin + low.tau;
  values.back() = high.origin + high.tau;
}

}  // namespace

EigStatus normwise_arrowhead(std::span<const double> d, std::span<const double> z, double alpha,
                             std::span<double> lambda, double* q, std::ptrdiff_t ldq) {
  const ScaledArrowhead a = scaled_arrowhead(d, z, alpha);
  const std::size_t order = a.d.size() + 1;
  const ShiftedInverse inv = shifted_inverse(a);
  std::vector<double> mu(order);
  const EigStatus status = rank_one_eig(inv.pole, inv.weight, inv.rho, mu, q, ldq);
  if (status != EigStatus::kOk) return status;
  // mu ascending is lambda descending.
  std::vector<double> values(order);
  for (std::size_t j = 0; j < order; ++j) values[j] = inv.sigma + 1.0 / mu[order - 1 - j];
  finish_outer_roots(a, values);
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
