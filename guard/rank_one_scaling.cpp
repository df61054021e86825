#include "guard/rank_one_scaling.h"

#include <cmath>
#include <cstddef>

#include "guard/power_of_two.h"

namespace sorvenat::guard {
namespace {

// Plain sum of squares in index order: the quantity the largest-root bound
// is stated in. Overflow gives infinity, which correctly counts as too long.
double sum_of_squares(index_t n, const double* z) {
  double sum = 0.0;
  for (index_t j = 0; j < n; ++j) sum += z[j] * z[j];
  return sum;
}

// k with size * 4^k in [1, 4): size = f * 2^e with f in [1, 2).
int quarter_exponent_for(double size) {
  const int twice = -exponent_of(size);  // size * 2^twice in [1, 2)
  return twice >= 0 ? twice / 2 : -((1 - twice) / 2);
}

bool scaling_is_exact(const double* d, const std::vector<index_t>& poles, int k) {
  for (const index_t j : poles) {
    if (times_power_of_two(times_power_of_two(d[j], 2 * k), -2 * k) != d[j]) return false;
  }
  return true;
}

// The poles times 4^k still strictly ascending: poles that fall below the
// range are rounded, but stay apart.
bool scaling_keeps_order(const double* d, const std::vector<index_t>& poles, int k) {
  for (std::size_t r = 1; r < poles.size(); ++r) {
    if (!(times_power_of_two(d[poles[r - 1]], 2 * k) < times_power_of_two(d[poles[r]], 2 * k))) {
      return false;
    }
  }
  return true;
}

}  // namespace

double scaled_norm(index_t n, const double* z) {
  // z is finite here, so a plain comparison is all that fmax would do; it
  // also stays in SSE registers on 32-bit x86, where a call of the library's
  // fmax returns its result on the x87 stack.
  double scale = 0.0;
  for (index_t j = 0; j < n; ++j) {
    const double magnitude = std::fabs(z[j]);
    if (magnitude > scale) scale = magnitude;
  }
  if (scale == 0.0) return 0.0;
  double sum = 0.0;
  for (index_t j = 0; j < n; ++j) {
    const double ratio = z[j] / scale;
    sum += ratio * ratio;
  }
  return scale * std::sqrt(sum);
}

WeightsNearOne weights_near_one(index_t n, const double* z, double rho) {
  double largest = 0.0;
  for (index_t j = 0; j < n; ++j) {
    const double magnitude = std::fabs(z[j]);
    if (magnitude > largest) largest = magnitude;
  }
  WeightsNearOne s;
  const int e = largest > 0.0 ? exponent_of(largest) : 0;
  s.z.resize(static_cast<std::size_t>(n));
  for (index_t j = 0; j < n; ++j) s.z[static_cast<std::size_t>(j)] = times_power_of_two(z[j], -e);
  s.rho = times_power_of_two(rho, 2 * e);
  const double norm = scaled_norm(n, s.z.data());
  s.representable = std::isfinite(s.rho) && std::isfinite((std::fabs(s.rho) * norm) * norm);
  return s;
}

bool rank_one_representable(index_t n, const double* z, double rho) {
  const double norm = scaled_norm(n, z);
  if (std::isfinite((std::fabs(rho) * norm) * norm)) return true;
  return std::isfinite(norm) ? false : weights_near_one(n, z, rho).representable;
}

RankOneScaling rank_one_scaling(index_t n, const double* d, const double* z, double rho,
                                bool always) {
  RankOneScaling scaling;
  scaling.z_norm = scaled_norm(n, z);
  // rho * ||z|| first: with a small rho this stays finite where ||z||^2
  // alone would not.
  const double rank_one = (rho * scaling.z_norm) * scaling.z_norm;
  scaling.rank_one = rank_one;
  scaling.rho_overflows = !std::isfinite(rank_one);
  double d_size = 0.0;
  for (index_t j = 0; j < n; ++j) {
    const double magnitude = std::fabs(d[j]);
    if (magnitude > d_size) d_size = magnitude;
  }
  const double size = rank_one > d_size ? rank_one : d_size;
  scaling.size = size;
  const bool plain_size = size >= kSmallestPlainSize && size <= kLargestPlainSize;

  // z at unit length where the data are rewritten anyway: with a short z
  // and a rho to match, the largest root's bracket (0, rho] is many times
  // too wide and its stopping test loses digits. (A zero z, possible only
  // for n = 1, has no length to take.)
  const bool too_long = n >= 3 && sum_of_squares(n, z) > 1.0;
  const bool short_z = scaling.z_norm < kShortestPlainNorm;
  scaling.normalise = scaling.z_norm > 0.0 && (always || too_long || short_z || !plain_size);
  scaling.rho = scaling.normalise ? rank_one : rho;
  if (scaling.rho_overflows || !(size > 0.0) || (plain_size && !always)) return scaling;
  scaling.to_scale = true;
  return scaling;
}

void choose_scale(RankOneScaling& scaling, const double* d, const std::vector<index_t>& poles,
                  bool always) {
  if (!scaling.to_scale) return;
  double d_size = 0.0;
  for (const index_t j : poles) {
    const double magnitude = std::fabs(d[j]);
    if (magnitude > d_size) d_size = magnitude;
  }
  int k = quarter_exponent_for(scaling.size);
  bool ordered = scaling_keeps_order(d, poles, k);

  // A rank-one term so much larger than d that d cannot be scaled with it
  // (the poles would run together below the range), or, on a second
  // attempt, more than 2^64 times larger: the interior eigenpairs are those
  // of the same d and u with rho capped at 2^64 * max|d|, and the largest
  // eigenvalue is u'Au to within eps*||A||.
  const double capped = times_power_of_two(d_size, kRankOneCapExponent);
  const bool dominant = scaling.rank_one > capped;
  if (poles.size() >= 2 && d_size > 0.0 && dominant && (!ordered || always)) {
    const int k_capped = quarter_exponent_for(capped);
    if (scaling_keeps_order(d, poles, k_capped)) {
      scaling.capped = true;
      scaling.rho = capped;
      ordered = true;
      k = k_capped;
    }
  }
  if (ordered) {
    scaling.quarter_exponent = k;
    scaling.rounded = !scaling_is_exact(d, poles, k);
  }
}

double largest_eigenvalue_of_dominant(index_t n, const double* d, const double* z,
                                      const RankOneScaling& scaling) {
  // u'Au = rho*||z||^2 + sum_j d_j u_j^2; the eigenvalue exceeds it by at
  // most max|d|^2 / (rho*||z||^2), which for a rank-one term beyond
  // 2^64 max|d| lies below 2^-64 max|d| and below 2^-128 rho*||z||^2.
  double mean = 0.0;
  for (index_t j = 0; j < n; ++j) {
    const double u = z[j] / scaling.z_norm;
    mean += (u * u) * d[j];
  }
  return scaling.rank_one + mean;
}

}  // namespace sorvenat::guard
