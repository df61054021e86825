// Closed form for the two roots of order 2.
//
// Measured from an origin pole, f = 0 becomes a quadratic in the offset tau:
//   origin d_1:  tau^2 - b tau + c = 0,   origin d_2:  tau^2 - b tau - c = 0.
// Each root is taken from whichever of the two algebraically equal forms
// (b +- s)/2 or 2c/(b -+ s) has no cancellation for the sign of b.
#include <cmath>
#include <limits>

#include "solver/secular_root.h"

namespace sorvenat {
namespace {

// sqrt(v1^2 + v2^2). The plain form is kept wherever it is exact to
// rounding, so that ordinary data keep their bits. With poles closer than
// about 1e-154 the components reach 1e154 and their squares overflow (the
// norm becomes Inf and the vector 0); with components below about 1e-154 the
// squares lose digits as subnormals or vanish. Only then are the components
// scaled by the larger magnitude, which is exact to rounding at any scale.
double pair_norm(double v1, double v2) {
  const double sum = v1 * v1 + v2 * v2;
  if (sum >= std::numeric_limits<double>::min() && sum <= std::numeric_limits<double>::max()) {
    return std::sqrt(sum);
  }
  const double a1 = std::fabs(v1);
  const double a2 = std::fabs(v2);
  const double scale = a1 > a2 ? a1 : a2;
  if (!(scale > 0.0) || !(scale <= std::numeric_limits<double>::max())) return std::sqrt(sum);
  const double r1 = a1 / scale;
  const double r2 = a2 / scale;
  return scale * std::sqrt(r1 * r1 + r2 * r2);
}

}  // namespace

double secular_root_pair(index_t i, const double* d, const double* z, double* delta, double rho) {
  const double r = rho;
  const double z1 = z[0];
  const double z2 = z[1];
  const double del = d[1] - d[0];
  const double zz = z1 * z1 + z2 * z2;

  double lambda;
  double v1;
  double v2;
  if (i == 1) {
    // w = rho f at the midpoint; f increases between the poles, so w > 0
    // puts lambda_1 in the left half, nearer d_1.
    const double w = ((2.0 * r) * (z2 * z2 - z1 * z1)) / del + 1.0;
    if (w > 0.0) {
      const double b = zz * r + del;
      const double c = ((r * z1) * z1) * del;
      const double tau = (2.0 * c) / (b + std::sqrt(std::fabs(b * b - 4.0 * c)));
      lambda = d[0] + tau;
      v1 = -(z1 / tau);
      v2 = z2 / (del - tau);
    } else {
      const double b = zz * r - del;
      const double c = ((r * z2) * z2) * del;
      const double s = std::sqrt(b * b + 4.0 * c);
      const double tau = (b > 0.0) ? -((2.0 * c) / (b + s)) : (b - s) * 0.5;
      lambda = d[1] + tau;
      v1 = -(z1 / (del + tau));
      v2 = -(z2 / tau);
    }
  } else {
    // The upper root, above d_2, measured from d_2.
    const double b = zz * r - del;
    const double c = ((r * z2) * z2) * del;
    const double s = std::sqrt(b * b + 4.0 * c);
    const double tau = (b > 0.0) ? (b + s) * 0.5 : (2.0 * c) / (s - b);
    lambda = d[1] + tau;
    v1 = -(z1 / (del + tau));
    v2 = -(z2 / tau);
  }

  // (v1, v2) = (z_1/(d_1 - lambda), z_2/(d_2 - lambda)), written with the
  // origin's offsets; normalised it is the eigenvector.
  const double t = pair_norm(v1, v2);
  delta[0] = v1 / t;
  delta[1] = v2 / t;
  return lambda;
}

}  // namespace sorvenat
