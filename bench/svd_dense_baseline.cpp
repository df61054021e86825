// The recompute a user takes without the SVD updates: Eigen's BDCSVD of the
// new matrix, compiled for this machine (-march=native, as
// dense_baseline.cpp). A program of its own: Eigen compiled for another
// target aligns and vectorises its arrays differently, so this code must
// not share a program with the library's Eigen products.
//
//   sorvenat-svd-baseline update N | append M R   (prints seconds, fastest of reps)
//   update N: A = U S V' + a b', full N-by-N, full U and V
//   append M R: [U S V' x], M-by-(R + 1), thin U and V
#include <Eigen/Dense>
#include <Eigen/SVD>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

Eigen::MatrixXd random_orthonormal(int rows, int cols, std::mt19937_64& random) {
  std::normal_distribution<double> normal;
  Eigen::MatrixXd g(rows, cols);
  for (Eigen::Index e = 0; e < g.size(); ++e) g.data()[e] = normal(random);
  Eigen::HouseholderQR<Eigen::MatrixXd> qr(g);
  return qr.householderQ() * Eigen::MatrixXd::Identity(rows, cols);
}

// U diag(s) V' with s uniform in [0.1, 10], plus the change.
Eigen::MatrixXd new_matrix(bool update, int m, int r) {
  std::mt19937_64 random(42u);
  std::uniform_real_distribution<double> uniform(0.1, 10.0);
  std::normal_distribution<double> normal;
  const Eigen::MatrixXd u = random_orthonormal(m, r, random);
  const Eigen::MatrixXd v = random_orthonormal(r, r, random);
  Eigen::VectorXd s(r);
  for (int j = 0; j < r; ++j) s(j) = uniform(random);
  Eigen::VectorXd a(m), b(r);
  for (int i = 0; i < m; ++i) a(i) = normal(random);
  for (int i = 0; i < r; ++i) b(i) = normal(random);
  if (update) return u * s.asDiagonal() * v.transpose() + a * b.transpose();
  Eigen::MatrixXd out(m, r + 1);
  out.leftCols(r) = u * s.asDiagonal() * v.transpose();
  out.col(r) = a;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const bool update = std::strcmp(argv[1], "update") == 0;
  const int m = std::atoi(argv[2]);
  const int r = update ? m : (argc > 3 ? std::atoi(argv[3]) : 100);
  const Eigen::MatrixXd a = new_matrix(update, m, r);
  const unsigned options = update ? (Eigen::ComputeFullU | Eigen::ComputeFullV)
                                  : (Eigen::ComputeThinU | Eigen::ComputeThinV);
  const int repetitions = m >= 1500 && update ? 1 : 2;
  double best = 1e300;
  for (int k = 0; k < repetitions; ++k) {
    const auto start = std::chrono::steady_clock::now();
    const Eigen::BDCSVD<Eigen::MatrixXd> svd(a, options);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!(svd.singularValues()(0) > 0.0)) return 1;
    best = std::min(best, seconds);
  }
  std::printf("%.9g\n", best);
  return 0;
}
