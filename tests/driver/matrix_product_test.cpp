// C = A*B by the product kernels: every entry is the plain loop over the
// depth in ascending order, bit for bit, on every instruction set and thread
// count, whatever the shapes' edges and strides.
#include "driver/matrix_product.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvenat {
namespace {

struct Shape {
  const char* name;
  index_t rows, cols, depth;
  index_t padding;  // extra rows of every stride
};

std::vector<double> random_entries(std::size_t count, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<double> out(count);
  // Mixed magnitudes, so that a change of grouping changes the rounding.
  for (double& x : out) x = uniform(random) * std::ldexp(1.0, static_cast<int>(random() % 40) - 20);
  return out;
}

// c_ij = ((0 + a_i0 b_0j) + a_i1 b_1j) + ... : the order every kernel keeps.
std::vector<double> ascending_product(const Shape& s, const std::vector<double>& a,
                                      const std::vector<double>& b, index_t lda, index_t ldb) {
  std::vector<double> c(static_cast<std::size_t>(s.rows) * s.cols);
  for (index_t j = 0; j < s.cols; ++j) {
    for (index_t i = 0; i < s.rows; ++i) {
      double sum = 0.0;
      for (index_t p = 0; p < s.depth; ++p) {
        const double term =
            a[i + static_cast<std::size_t>(p) * lda] * b[p + static_cast<std::size_t>(j) * ldb];
        sum = sum + term;
      }
      c[i + static_cast<std::size_t>(j) * s.rows] = sum;
    }
  }
  return c;
}

class MatrixProduct : public ::testing::TestWithParam<Shape> {};

TEST_P(MatrixProduct, IsTheAscendingSumOnEverySetAndThreadCount) {
  const Shape& s = GetParam();
  const index_t lda = s.rows + s.padding;
  const index_t ldb = std::max<index_t>(s.depth, 1) + s.padding;
  const index_t ldc = s.rows + s.padding;
  const auto a = random_entries(static_cast<std::size_t>(lda) * std::max<index_t>(s.depth, 1), 1);
  const auto b = random_entries(static_cast<std::size_t>(ldb) * s.cols, 2);
  const std::vector<double> expected = ascending_product(s, a, b, lda, ldb);
  const double kPadding = 12345.0;  // rows past c's own must keep it
  for (const SimdLevel level :
       {SimdLevel::kScalar, SimdLevel::kSse2, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
    for (const int threads : {1, 3, 15}) {
      std::vector<double> c(static_cast<std::size_t>(ldc) * s.cols, kPadding);
      multiply(ConstMatrixView{a.data(), s.rows, s.depth, lda},
               ConstMatrixView{b.data(), s.depth, s.cols, ldb},
               MatrixView{c.data(), s.rows, s.cols, ldc}, threads, level);
      SCOPED_TRACE("level " + std::to_string(static_cast<int>(level)) + ", threads " +
                   std::to_string(threads));
      for (index_t j = 0; j < s.cols; ++j) {
        const double* column = c.data() + static_cast<std::size_t>(j) * ldc;
        ASSERT_EQ(std::memcmp(column, expected.data() + static_cast<std::size_t>(j) * s.rows,
                              static_cast<std::size_t>(s.rows) * sizeof(double)),
                  0)
            << "column " << j;
        for (index_t i = s.rows; i < ldc; ++i) ASSERT_EQ(column[i], kPadding);
      }
    }
  }
}

// Edges of every strip and tile shape, depths across the chunk boundary,
// more rows than one packed panel holds, and the degenerate shapes.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MatrixProduct,
    ::testing::Values(Shape{"one", 1, 1, 1, 0}, Shape{"empty_depth", 7, 5, 0, 0},
                      Shape{"ragged", 37, 53, 300, 3}, Shape{"column", 200, 1, 513, 0},
                      Shape{"row", 1, 300, 64, 1}, Shape{"tiles", 411, 230, 257, 0},
                      Shape{"square", 600, 600, 600, 0}, Shape{"panels", 1600, 21, 300, 1}),
    [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

// The call context's thread count and lane set are taken as they are, and
// the product through it keeps the same bits.
TEST(MatrixProductContext, TakesItsThreadsAndLanesAndKeepsTheBits) {
  const Shape s{"context", 300, 200, 400, 0};
  const auto a = random_entries(static_cast<std::size_t>(s.rows) * s.depth, 3);
  const auto b = random_entries(static_cast<std::size_t>(s.depth) * s.cols, 4);
  const std::vector<double> expected = ascending_product(s, a, b, s.rows, s.depth);
  CallContext context;
  context.threads = 3;
  context.simd = static_cast<int>(SimdLevel::kSse2);
  const ExecutionPlan plan = product_plan(context, s.rows, s.cols, s.depth);
  EXPECT_EQ(plan.threads, std::min(3, kThreadsPerCpu * available_cpus()));
  EXPECT_EQ(plan.simd, best_simd_level(SimdLevel::kSse2));
  std::vector<double> c(expected.size());
  multiply(context, ConstMatrixView{a.data(), s.rows, s.depth, s.rows},
           ConstMatrixView{b.data(), s.depth, s.cols, s.depth},
           MatrixView{c.data(), s.rows, s.cols, s.rows});
  EXPECT_EQ(std::memcmp(c.data(), expected.data(), c.size() * sizeof(double)), 0);
}

TEST(MatrixProductShapes, AreRefusedWhenTheyDoNotFit) {
  std::vector<double> x(16, 1.0), y(16);
  EXPECT_THROW(multiply(ConstMatrixView{x.data(), 2, 3, 2}, ConstMatrixView{x.data(), 2, 2, 2},
                        MatrixView{y.data(), 2, 2, 2}, 1, SimdLevel::kScalar),
               std::invalid_argument);
  EXPECT_THROW(multiply(ConstMatrixView{x.data(), 4, 2, 2}, ConstMatrixView{x.data(), 2, 2, 2},
                        MatrixView{y.data(), 4, 2, 4}, 1, SimdLevel::kScalar),
               std::invalid_argument);
}

}  // namespace
}  // namespace sorvenat
