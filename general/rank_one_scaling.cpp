#include "rank_one_scaling.h"

#include <cmath>

namespace sorvenat::general {
namespace {

// Plain sum of squares in index order: the quantity the largest-root bound
// is stated in. Overflow gives infinity, which correctly counts as too long.
double sum_of_squares(index_t n, const double* z) {
  double sum = 0.0;
  for (index_t j = 0; j < n; ++j) sum += z[j] * z[j];
  return sum;
}

// k with size * 4^k in [1, 4): size = f * 2^e with f in [1/2, 1).
int quarter_exponent_for(double size) {
  int e = 0;
  std::frexp(size, &e);
  const int twice = 2 - e;  // size * 2^twice in [1, 2)
  return twice >= 0 ? twice / 2 : -((1 - twice) / 2);
}

bool scaling_is_exact(index_t n, const double* d, int k) {
  for (index_t j = 0; j < n; ++j) {
    if (std::ldexp(std::ldexp(d[j], 2 * k), -2 * k) != d[j]) return false;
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

RankOneScaling rank_one_scaling(index_t n, const double* d, const double* z, double rho,
                                bool always) {
  RankOneScaling scaling;
  scaling.z_norm = scaled_norm(n, z);
  const bool too_long = n >= 3 && sum_of_squares(n, z) > 1.0;
  // (A zero z, possible only for n = 1, has no unit length to take.)
  scaling.normalise =
      scaling.z_norm > 0.0 && (always || too_long || scaling.z_norm < kShortestPlainNorm);
  // rho * ||z|| first: with a small rho this stays finite where ||z||^2
  // alone would not.
  const double rank_one = (rho * scaling.z_norm) * scaling.z_norm;
  scaling.rank_one = rank_one;
  scaling.rho_overflows = !std::isfinite(rank_one);
  scaling.rho = scaling.normalise ? rank_one : rho;

  double size = rank_one;
  for (index_t j = 0; j < n; ++j) {
    const double magnitude = std::fabs(d[j]);
    if (magnitude > size) size = magnitude;
  }
  scaling.size = size;
  const bool plain_size = size >= kSmallestPlainSize && size <= kLargestPlainSize;
  if (scaling.rho_overflows || !(size > 0.0) || (plain_size && !always)) return scaling;
  const int k = quarter_exponent_for(size);
  scaling.exact = scaling_is_exact(n, d, k);
  if (scaling.exact) scaling.quarter_exponent = k;
  return scaling;
}

}  // namespace sorvenat::general
