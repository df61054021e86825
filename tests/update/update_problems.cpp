/*
 * Builds seeded update problems and measures a solver's answer to them against a dense eigensolver
 * run in long double. A problem starts from a random orthonormal basis, then gets eigenvalues,
 * vectors and factors shaped by its family name. Measuring takes the same problem together with
 * the answer and rebuilds the dense matrix from the problem alone, so the reference owes nothing
 * to the solver under test. No state is kept between calls.
 */
#include "tests/update/update_problems.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace sorvenat::test {
namespace {

// Half the gap between 1 and the next double, so half of numeric_limits<double>::epsilon(); bounds
// counted in it are twice as tight as they would be in that constant.
constexpr double kEps = 0x1p-53;

}  // namespace

Eigen::MatrixXd random_orthonormal(int n, std::uint32_t seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal;
  Eigen::MatrixXd g(n, n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) g(i, j) = normal(random);
  }
  Eigen::HouseholderQR<Eigen::MatrixXd> qr(g);
  // householderQ() is a sequence of reflections, not a stored matrix; the product with the
  // identity writes it out as n-by-n.
  return qr.householderQ() * Eigen::MatrixXd::Identity(n, n);
}

UpdateProblem family_problem(const std::string& family, int n, int k, std::uint32_t seed) {
  std::mt19937_64 random(seed * 7919u + static_cast<std::uint32_t>(n));
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::normal_distribution<double> normal;
  UpdateProblem p;
  p.name = family + "_n" + std::to_string(n) + "_k" + std::to_string(k);
  p.n = n;
  p.k = k;
  const Eigen::MatrixXd u0 = random_orthonormal(n, seed);
  p.u0.assign(u0.data(), u0.data() + static_cast<std::ptrdiff_t>(n) * n);
  p.lambda0.resize(static_cast<std::size_t>(n));
  for (double& x : p.lambda0) x = uniform(random);
  // Zeroing starts at index 5, so low_rank changes nothing for n up to 5. The repeated values
  // cycle through -1.5, 1.5, 0.5, -0.5, all exact in binary, so members of a group are equal to
  // the last bit. Other names keep the uniform draws.
  if (family == "low_rank") {
    // Most eigenvalues zero: a rank-5 starting point.
    for (int i = 5; i < n; ++i) p.lambda0[static_cast<std::size_t>(i)] = 0.0;
  } else if (family == "repeated") {
    // Four values, each repeated many times, in no order.
    for (int i = 0; i < n; ++i) p.lambda0[static_cast<std::size_t>(i)] = (i * 7 % 4) - 1.5;
  }
  p.v.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(k));
  p.rho.resize(static_cast<std::size_t>(k));
  for (int c = 0; c < k; ++c) {
    Eigen::Map<Eigen::VectorXd> v(p.v.data() + static_cast<std::ptrdiff_t>(c) * n, n);
    if (family == "subspace") {
      // v in the span of three columns of U0: z = U0'v has three non-zeros.
      v = u0.col(c % n) * normal(random) + u0.col((c + 3) % n) * normal(random) +
          u0.col((c + 7) % n) * normal(random);
    } else {
      for (int i = 0; i < n; ++i) v(i) = normal(random) / std::sqrt(static_cast<double>(n));
    }
    p.rho[static_cast<std::size_t>(c)] = family == "downdate" ? -0.5 : 0.5 + 0.25 * c;
  }
  return p;
}

UpdateFigures measure(const UpdateProblem& p, const std::vector<double>& lambda,
                      const std::vector<double>& u) {
  using MatrixL = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
  using VectorL = Eigen::Matrix<long double, Eigen::Dynamic, 1>;
  UpdateFigures f;
  // volatile makes the addition happen at run time, not in the compiler's own arithmetic. A 64-bit
  // significand keeps 1 + 2^-60; a 53-bit one rounds it back to 1 and the flag stays false.
  volatile long double one = 1.0L;
  f.wide_reference = one + 0x1p-60L != one;
  const Eigen::Index n = p.n;
  if (n == 0) return f;
  const MatrixL u0 = Eigen::Map<const Eigen::MatrixXd>(p.u0.data(), n, n).cast<long double>();
  const VectorL lambda0 =
      Eigen::Map<const Eigen::VectorXd>(p.lambda0.data(), n).cast<long double>();
  MatrixL b = u0 * lambda0.asDiagonal() * u0.transpose();
  for (int c = 0; c < p.k; ++c) {
    const VectorL v =
        Eigen::Map<const Eigen::VectorXd>(p.v.data() + static_cast<std::ptrdiff_t>(c) * p.n, p.n)
            .cast<long double>();
    b += static_cast<long double>(p.rho[static_cast<std::size_t>(c)]) * v * v.transpose();
  }
  // The solver returns eigenvalues in increasing order, which is why lambda can be compared with
  // them index by index.
  const VectorL reference = Eigen::SelfAdjointEigenSolver<MatrixL>(b).eigenvalues();
  // For a symmetric matrix the largest absolute eigenvalue is the 2-norm. The floor keeps the
  // divisions below defined when B is zero; for a B smaller than 1e-300 the figures are relative
  // to the floor instead.
  const long double norm_b = std::max(reference.cwiseAbs().maxCoeff(), 1e-300L);
  for (Eigen::Index i = 0; i < n; ++i) {
    const long double error = std::fabs(lambda[static_cast<std::size_t>(i)] - reference(i));
    f.eigenvalues = std::max(f.eigenvalues, static_cast<double>(error / (kEps * norm_b)));
    if (i > 0 && lambda[static_cast<std::size_t>(i - 1)] > lambda[static_cast<std::size_t>(i)]) {
      f.ascending = false;
    }
  }
  // An empty u means that only eigenvalues were asked for; residual and orthogonality then stay at
  // 0.
  if (u.empty()) return f;
  const MatrixL um = Eigen::Map<const Eigen::MatrixXd>(u.data(), n, n).cast<long double>();
  const VectorL lv = Eigen::Map<const Eigen::VectorXd>(lambda.data(), n).cast<long double>();
  const long double unit = static_cast<long double>(n) * kEps;
  f.orthogonality = static_cast<double>(
      (um.transpose() * um - MatrixL::Identity(n, n)).cwiseAbs().maxCoeff() / unit);
  const MatrixL r = b * um - um * lv.asDiagonal();
  for (Eigen::Index j = 0; j < n; ++j) {
    f.residual = std::max(f.residual, static_cast<double>(r.col(j).norm() / (unit * norm_b)));
  }
  return f;
}

}  // namespace sorvenat::test
