// U0*Q with Q from the general solver: the deflated columns taken apart,
// the rest through the dense product, the same as the plain product to its
// rounding and the same bits on any number of threads.
#include "update/eigenvector_product.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cstring>
#include <random>
#include <vector>

#include "eig/rank_one_eig.h"
#include "tests/update/update_problems.h"

namespace sorvenat {
namespace {

constexpr double kEps = 0x1p-53;

struct ProductCase {
  const char* name;
  int n;
  int live;    // weights that are not zero; the others deflate
  int paired;  // poles given twice (folded by rotations)
};

// Q of diag(d) + zz' with n - live zero weights and `paired` repeated poles.
std::vector<double> deflated_q(const ProductCase& c) {
  std::mt19937_64 random(static_cast<std::uint64_t>(c.n) * 31 + c.live);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<double> d(static_cast<std::size_t>(c.n)), z(d.size(), 0.0);
  for (double& x : d) x = uniform(random);
  for (int j = 0; j < c.live; ++j) z[static_cast<std::size_t>(j * c.n / c.live)] = uniform(random);
  for (int j = 0; j < c.paired; ++j) d[static_cast<std::size_t>(2 * j + 1)] = d[2 * j];
  std::vector<double> lambda(d.size()), q(d.size() * d.size());
  EXPECT_EQ(rank_one_eig(CallContext{}, d, z, 1.0, lambda, q.data(), c.n), EigStatus::kOk);
  return q;
}

class EigenvectorProduct : public ::testing::TestWithParam<ProductCase> {};

TEST_P(EigenvectorProduct, IsTheProductOnEveryThreadCount) {
  const ProductCase& c = GetParam();
  const std::vector<double> q = deflated_q(c);
  const Eigen::MatrixXd u0 = test::random_orthonormal(c.n, 3);
  const auto size = static_cast<std::size_t>(c.n) * static_cast<std::size_t>(c.n);
  std::vector<double> u(size), u_threads(size);
  const update::ProductShape shape =
      update::eigenvector_product(c.n, u0.data(), q.data(), u.data(), 1, SimdLevel::kScalar);
  update::eigenvector_product(c.n, u0.data(), q.data(), u_threads.data(), 6, widest_simd_level());
  EXPECT_EQ(std::memcmp(u.data(), u_threads.data(), size * sizeof(double)), 0);

  // Only the live weights' eigenvectors need the dense product, on the rows
  // they use.
  EXPECT_EQ(shape.sparse_columns + shape.dense_columns, c.n);
  EXPECT_LE(shape.dense_columns, c.live);
  EXPECT_LE(shape.dense_rows, c.live + c.paired);

  const Eigen::Map<const Eigen::MatrixXd> qm(q.data(), c.n, c.n), um(u.data(), c.n, c.n);
  const double error = (um - u0 * qm).cwiseAbs().maxCoeff();
  EXPECT_LE(error, 4.0 * c.n * kEps);
}

// U has the same bits on every instruction set and thread count, and with
// the cache sizes Eigen would have blocked its own product by set to 16 KiB
// (its default when it cannot read them): at n = 600, deeper than one
// 256-deep chunk, that changed U when the product was Eigen's.
TEST(EigenvectorProductBits, HoldOnEverySetThreadCountAndCacheSize) {
  const ProductCase c{"deep", 600, 600, 0};
  const std::vector<double> q = deflated_q(c);
  const Eigen::MatrixXd u0 = test::random_orthonormal(c.n, 5);
  const auto size = static_cast<std::size_t>(c.n) * static_cast<std::size_t>(c.n);
  std::vector<double> expected(size), u(size);
  update::eigenvector_product(c.n, u0.data(), q.data(), expected.data(), 1, SimdLevel::kScalar);
  std::ptrdiff_t l1 = 0, l2 = 0, l3 = 0;
  Eigen::internal::manage_caching_sizes(Eigen::GetAction, &l1, &l2, &l3);
  Eigen::setCpuCacheSizes(16 * 1024, 256 * 1024, 2 * 1024 * 1024);
  for (const SimdLevel level : {SimdLevel::kSse2, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
    for (const int threads : {1, 4, 15}) {
      update::eigenvector_product(c.n, u0.data(), q.data(), u.data(), threads, level);
      EXPECT_EQ(std::memcmp(u.data(), expected.data(), size * sizeof(double)), 0)
          << "level " << static_cast<int>(level) << ", threads " << threads;
    }
  }
  Eigen::setCpuCacheSizes(l1, l2, l3);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, EigenvectorProduct,
    ::testing::Values(ProductCase{"dense", 300, 300, 0}, ProductCase{"few_weights", 300, 12, 0},
                      ProductCase{"pairs", 200, 200, 40},
                      ProductCase{"pairs_and_zeros", 257, 60, 20}, ProductCase{"tiny", 3, 3, 1}),
    [](const ::testing::TestParamInfo<ProductCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvenat
