// SVD changes with a known dense matrix: a thin or full SVD of a seeded
// random matrix in families that exercise the deflation (repeated singular
// values, rank-deficient starts, changes in the span of U, b = 0), the
// exact new matrix formed in long double from the given factors and the
// change, and its singular values by Eigen's Jacobi SVD in long double.
#pragma once

#include <Eigen/Dense>
#include <cstdint>
#include <string>
#include <vector>

#include "svd/svd_modify.h"

namespace sorvenat::test {

using MatrixL = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;

struct SvdStart {
  int m = 0, n = 0, r = 0;
  std::vector<double> u, s, v;  // m-by-r, r, n-by-r (packed)
  svd::SvdInput input() const;
};

// Families of the start: "distinct", "repeated" (s in three values),
// "rank_deficient" (the last third of s zero), "graded" (s over 12 decades),
// "clustered" (half of s a few ulps apart near 1, the rest 1e-9 apart).
SvdStart make_start(const std::string& family, int m, int n, int r, std::uint32_t seed);

// Seeded random vector of length n, or one in the span of the first `span`
// columns of b (rows-by-cols packed) when span > 0.
std::vector<double> random_vector(int n, std::uint32_t seed);
std::vector<double> span_vector(const std::vector<double>& b, int rows, int span,
                                std::uint32_t seed);

// The factors' matrix U diag(s) V' in long double.
MatrixL product_of(const SvdStart& start);

// Worst figures of an answer against the exact new matrix: singular value
// error (in eps N, against the long double SVD, the k largest), the
// residual max|A_new - U S V'| (in max(m, n) eps N, 0 when truncated), the
// orthogonality max|U'U - I|, max|V'V - I| (in max(m, n) eps), eps = 2^-53.
// N = max(||A_new||, data_scale): a change that cancels most of A (a row
// that carried its largest singular value removed, a*b' against A) leaves
// ||A_new|| far below the data it was computed from, whose rounding (not
// least that of the given U and V, orthonormal only to eps) no method can
// take back; data_scale is ||A|| (+ ||a|| ||b||, or ||x||).
double data_scale(const SvdStart& start, const std::vector<double>& first,
                  const std::vector<double>& second);
struct SvdFigures {
  double values = 0;
  double residual = 0;
  double orthogonality = 0;
  bool descending = true;
  bool wide_reference = false;  // long double wider than double here
};
SvdFigures measure(const MatrixL& a_new, const svd::SvdOutput& out, bool truncated,
                   double data_scale);

}  // namespace sorvenat::test
