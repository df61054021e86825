// The same matrix diag(d) + rho*z*z', rewritten exactly so that the solver's
// squares and products stay inside the double range: d and rho times a
// power of four, z at unit length. Data of ordinary scale are left as given
// and keep every bit. See docs/numerics.md, "Size of A and the power of
// four" and "z at unit length".
#pragma once

#include <vector>

#include "solver/types.h"

namespace sorvenat::guard {

// Sizes of A outside [2^-128, 2^128] are brought to [1, 4): far enough
// inside the double range that squares and products of four such
// quantities neither overflow nor underflow.
inline constexpr double kSmallestPlainSize = 0x1p-128;
inline constexpr double kLargestPlainSize = 0x1p128;
// A z shorter than this is handed over at unit length.
inline constexpr double kShortestPlainNorm = 0x1p-32;

// A rank-one term beyond 2^64 * max|d| that d cannot be scaled with is
// capped at that size (capped below): the interior eigenpairs change by no
// more than max|d| / rho_capped = 2^-64 relative to ||A||.
inline constexpr int kRankOneCapExponent = 64;

struct RankOneScaling {
  bool normalise = false;      // hand over z/||z|| and rho*||z||^2
  double z_norm = 1.0;         // ||z||, formed without overflow or underflow
  double rho = 0.0;            // rho as handed over, before the factor 4^k
  double rank_one = 0.0;       // rho*||z||^2, the size of the rank-one term
  double size = 0.0;           // max(max|d_j|, rho*||z||^2), the size of A within 2
  int quarter_exponent = 0;    // k: d and rho are multiplied by 4^k
  bool rho_overflows = false;  // rho*||z||^2 is not a finite double
  bool to_scale = false;       // the size of A asks for a power of four (choose_scale)
  bool capped = false;         // rho is the capped rank-one term 2^64 * max|d|; z at unit length
  // Some d_j * 4^k fell below the range and were rounded (by at most 2^-1074
  // in the scaled units, far below eps*||A||); eigenvalues then lie in their
  // interval to that rounding only.
  bool rounded = false;
};

// For d(1..n) strictly ascending, z(1..n) finite, rho > 0. `always`: z at
// unit length and A at size [1, 4) whatever the data, and a dominant
// rank-one term capped (for a second attempt, where the bits of the plain
// computation are no longer at stake).
RankOneScaling rank_one_scaling(index_t n, const double* d, const double* z, double rho,
                                bool always);

// The power of four, chosen for the poles that remain after deflation
// (`poles`, ascending indices into d): the one that brings the size of A
// into [1, 4), where those poles stay apart; otherwise the rank-one term is
// capped where that helps, or A is left at its size.
void choose_scale(RankOneScaling& scaling, const double* d, const std::vector<index_t>& poles,
                  bool always);

// The largest eigenvalue of A when the rank-one term was capped: u'Au with
// u = z/||z||, within eps*||A|| of it.
double largest_eigenvalue_of_dominant(index_t n, const double* d, const double* z,
                                      const RankOneScaling& scaling);

// ||z(1..n)||: the squares are taken of z_j / max|z|, so that neither the
// largest weight overflows nor the smallest underflows.
double scaled_norm(index_t n, const double* z);

// The same matrix with z brought to max|z| in [1, 2) by a power of two and
// rho times its square, for weights whose norm overflows though
// rho ||z||^2 does not (z = 1.5e308, rho = 5e-324): exact but for weights
// that the scaling takes below the normal range, which move A by far less
// than eps ||A||. representable: rho ||z||^2 is a double.
struct WeightsNearOne {
  std::vector<double> z;
  double rho = 0.0;
  bool representable = false;
};
WeightsNearOne weights_near_one(index_t n, const double* z, double rho);

// rho ||z||^2 is a double, whether or not ||z|| is.
bool rank_one_representable(index_t n, const double* z, double rho);

}  // namespace sorvenat::guard
