/*
 * Builds reproducible SVD test problems and scores an answer against a reference worked out in
 * long double. A start holds packed column-major factors whose singular values are in descending
 * order, and the matrix they multiply out to is the basis for the exact changed matrix given to
 * the measurement. Error figures come out as multiples of rounding units, so one limit can serve
 * problems of different size and scale. Randomness comes only from generators seeded by the
 * argument, so equal arguments repeat a problem within one build.
 */
#include "tests/svd/svd_problems.h"

#include <Eigen/SVD>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>

namespace sorvenat::test {
namespace {

constexpr long double kEps = 0x1p-53L;

// Multiplying Q by a rows-by-cols identity keeps its first cols columns. They are orthonormal only
// if cols <= rows; columns beyond rows would be zero, so make_start needs r <= min(m, n).
Eigen::MatrixXd orthonormal(int rows, int cols, std::mt19937& random) {
  std::normal_distribution<double> normal;
  Eigen::MatrixXd g(rows, cols);
  for (Eigen::Index e = 0; e < g.size(); ++e) g.data()[e] = normal(random);
  Eigen::HouseholderQR<Eigen::MatrixXd> qr(g);
  return qr.householderQ() * Eigen::MatrixXd::Identity(rows, cols);
}

}  // namespace

// The result points into this object's vectors, so the start must outlive it and the vectors must
// not be resized meanwhile.
svd::SvdInput SvdStart::input() const {
  svd::SvdInput in;
  in.m = m;
  in.n = n;
  in.r = r;
  in.u = u.data();
  in.ldu = std::max(1, m);
  in.s = s.data();
  in.v = v.data();
  in.ldv = std::max(1, n);
  return in;
}

SvdStart make_start(const std::string& family, int m, int n, int r, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> uniform(0.5, 2.0);
  SvdStart start;
  start.m = m;
  start.n = n;
  start.r = r;
  const Eigen::MatrixXd u = orthonormal(m, r, random);
  const Eigen::MatrixXd v = orthonormal(n, r, random);
  start.u.assign(u.data(), u.data() + u.size());
  start.v.assign(v.data(), v.data() + v.size());
  start.s.resize(static_cast<std::size_t>(r));
  for (int j = 0; j < r; ++j) {
    // Drawn for every family, even where it is overwritten; an unknown family name keeps these
    // values.
    double value = uniform(random);
    if (family == "repeated") value = 1.0 + (j % 3);
    // With r = 10, r / 3 is 3 and j = 7, 8, 9 become zero; with r below 3 none do.
    if (family == "rank_deficient" && j >= r - r / 3) value = 0.0;
    if (family == "graded") value = std::pow(10.0, -12.0 * j / std::max(1, r - 1));
    if (family == "clustered") value = 1.0 + (j % 2 == 0 ? j * 0x1p-50 : j * 1e-9);
    start.s[static_cast<std::size_t>(j)] = value;
  }
  // The values can be sorted without moving columns of u and v, as no pairing exists before this
  // point. data_scale relies on s[0] being the largest.
  std::sort(start.s.begin(), start.s.end(), std::greater<>());
  return start;
}

std::vector<double> random_vector(int n, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal;
  std::vector<double> x(static_cast<std::size_t>(n));
  for (double& e : x) e = normal(random);
  return x;
}

// Reads the first span * rows entries of b; a span of 0 gives the zero vector.
std::vector<double> span_vector(const std::vector<double>& b, int rows, int span,
                                std::uint32_t seed) {
  const std::vector<double> c = random_vector(span, seed);
  std::vector<double> x(static_cast<std::size_t>(rows), 0.0);
  for (int j = 0; j < span; ++j) {
    for (int i = 0; i < rows; ++i) {
      x[static_cast<std::size_t>(i)] += b[static_cast<std::size_t>(i + j * rows)] * c[j];
    }
  }
  return x;
}

MatrixL product_of(const SvdStart& start) {
  MatrixL a = MatrixL::Zero(start.m, start.n);
  for (int j = 0; j < start.r; ++j) {
    for (int c = 0; c < start.n; ++c) {
      const long double vs =
          static_cast<long double>(start.v[static_cast<std::size_t>(c + j * start.n)]) *
          start.s[static_cast<std::size_t>(j)];
      for (int i = 0; i < start.m; ++i) {
        a(i, c) +=
            static_cast<long double>(start.u[static_cast<std::size_t>(i + j * start.m)]) * vs;
      }
    }
  }
  return a;
}

// Bounds the changed matrix's norm: an appended row or column x gives sqrt(s_max^2 + ||x||^2), a
// rank-one change s_max + ||a|| ||b||. With s_max = 3 and ||first|| = 4 that is 5 when second is
// empty, and 11 when its norm is 2.
double data_scale(const SvdStart& start, const std::vector<double>& first,
                  const std::vector<double>& second) {
  const auto norm = [](const std::vector<double>& x) {
    long double sum = 0.0L;
    for (const double e : x) sum += static_cast<long double>(e) * e;
    return static_cast<double>(std::sqrt(sum));
  };
  const double s_max = start.s.empty() ? 0.0 : start.s[0];
  if (second.empty()) return std::hypot(s_max, norm(first));
  return s_max + norm(first) * norm(second);
}

SvdFigures measure(const MatrixL& a_new, const svd::SvdOutput& out, bool truncated,
                   double data_scale) {
  SvdFigures f;
  f.wide_reference = LDBL_MANT_DIG > DBL_MANT_DIG;
  const int m = static_cast<int>(a_new.rows());
  const int n = static_cast<int>(a_new.cols());
  const int t = out.r;
  // An empty matrix has no triplets (its count is checked by the caller)
  // and nothing to measure; the SVD of one is not defined here.
  if (m == 0 || n == 0) return f;
  const Eigen::JacobiSVD<MatrixL> truth(a_new);
  const auto& sigma = truth.singularValues();
  const long double norm = sigma.size() > 0 ? sigma(0) : 0.0L;
  // At most the spacing of the doubles the results are stored in: below the
  // normal range that spacing, not eps times the size, bounds their error.
  const long double unit =
      std::max(kEps * std::max(norm, static_cast<long double>(data_scale)),
               static_cast<long double>(std::numeric_limits<double>::denorm_min()));
  const long double size = std::max(m, n);
  for (int i = 0; i < t; ++i) {
    // Past min(m, n) the exact value counts as zero, so a surplus value is charged in full.
    const long double exact = i < sigma.size() ? sigma(i) : 0.0L;
    f.values =
        std::max<double>(f.values, std::fabs(out.s[static_cast<std::size_t>(i)] - exact) / unit);
    // Equal neighbours pass, as repeated singular values are legitimate.
    if (i > 0 && out.s[static_cast<std::size_t>(i)] > out.s[static_cast<std::size_t>(i - 1)]) {
      f.descending = false;
    }
  }
  MatrixL u(m, t), v(n, t);
  for (int c = 0; c < t; ++c) {
    for (int i = 0; i < m; ++i) u(i, c) = out.u[static_cast<std::size_t>(i + c * m)];
    for (int i = 0; i < n; ++i) v(i, c) = out.v[static_cast<std::size_t>(i + c * n)];
  }
  if (t == 0) return f;  // maxCoeff of an empty matrix is undefined
  const MatrixL eye = MatrixL::Identity(t, t);
  const long double gram = std::max((u.transpose() * u - eye).cwiseAbs().maxCoeff(),
                                    (v.transpose() * v - eye).cwiseAbs().maxCoeff());
  // For a 4-by-3 matrix, a largest deviation of 2^-51 is 4 eps, which gives a figure of 1.
  f.orthogonality = static_cast<double>(gram / (size * kEps));
  // A truncated answer leaves out triplets on purpose, so its difference from a_new would not
  // measure rounding.
  if (!truncated) {
    MatrixL us = u;
    for (int c = 0; c < t; ++c) {
      us.col(c) *= static_cast<long double>(out.s[static_cast<std::size_t>(c)]);
    }
    const MatrixL residual = a_new - us * v.transpose();
    f.residual = static_cast<double>(residual.cwiseAbs().maxCoeff() / (size * unit));
  }
  return f;
}

}  // namespace sorvenat::test
