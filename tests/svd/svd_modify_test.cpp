// Every change against the exact new matrix's singular values (long double
// Jacobi SVD of the matrix formed from the given factors): the goals of
// 16 eps N per singular value, 10 max(m, n) eps for the orthogonality of U
// and V and 10 max(m, n) eps N for the residual (untruncated), N =
// max(||A_new||, the data's size) (svd_problems.h says why).
#include "svd/svd_modify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/svd/svd_problems.h"

namespace sorvenat::test {
namespace {

const CallContext kFourThreads{4, -1, nullptr};

enum class Change { kInsertColumn, kInsertRow, kRemoveColumn, kRemoveRow, kUpdate };
enum class Data { kRandom, kInSpan, kZero };

struct Case {
  const char* name;
  const char* family;
  int m, n, r;
  Change change;
  Data data;
  int index;
  int keep;
};

std::vector<double> data_vector(const SvdStart& start, Data data, bool left, std::uint32_t seed) {
  const int rows = left ? start.m : start.n;
  if (data == Data::kZero) return std::vector<double>(static_cast<std::size_t>(rows), 0.0);
  if (data == Data::kInSpan) {
    return span_vector(left ? start.u : start.v, rows, std::min(start.r, 4), seed);
  }
  return random_vector(rows, seed);
}

MatrixL inserted(const MatrixL& a, const std::vector<double>& x, int index, bool column) {
  const MatrixL at = column ? a : MatrixL(a.transpose());
  MatrixL out(at.rows(), at.cols() + 1);
  out.leftCols(index) = at.leftCols(index);
  for (Eigen::Index i = 0; i < at.rows(); ++i) out(i, index) = x[static_cast<std::size_t>(i)];
  out.rightCols(at.cols() - index) = at.rightCols(at.cols() - index);
  return column ? out : MatrixL(out.transpose());
}

MatrixL removed(const MatrixL& a, int index, bool column) {
  const MatrixL at = column ? a : MatrixL(a.transpose());
  MatrixL out(at.rows(), at.cols() - 1);
  out.leftCols(index) = at.leftCols(index);
  out.rightCols(at.cols() - index - 1) = at.rightCols(at.cols() - index - 1);
  return column ? out : MatrixL(out.transpose());
}

class SvdChange : public ::testing::TestWithParam<Case> {};

TEST_P(SvdChange, MeetsTheGoalsAgainstTheExactNewMatrix) {
  const Case& c = GetParam();
  const SvdStart start = make_start(c.family, c.m, c.n, c.r, 7u + static_cast<unsigned>(c.m));
  const MatrixL a = product_of(start);
  const svd::SvdInput in = start.input();
  MatrixL a_new;
  svd::SvdOutput out;
  index_t expected = 0;
  double scale = data_scale(start, {}, {});
  switch (c.change) {
    case Change::kInsertColumn:
    case Change::kInsertRow: {
      const bool column = c.change == Change::kInsertColumn;
      const std::vector<double> x = data_vector(start, c.data, column, 11u);
      a_new = inserted(a, x, c.index, column);
      scale = data_scale(start, x, {});
      out = svd::svd_insert(kFourThreads, in, x.data(), column ? 1 : 0, c.index, c.keep);
      expected = svd::inserted_count(c.m, c.n, c.r, column ? 1 : 0);
      break;
    }
    case Change::kRemoveColumn:
    case Change::kRemoveRow: {
      const bool column = c.change == Change::kRemoveColumn;
      a_new = removed(a, c.index, column);
      out = svd::svd_remove(kFourThreads, in, column ? 1 : 0, c.index, c.keep);
      expected = svd::removed_count(c.m, c.n, c.r, column ? 1 : 0);
      break;
    }
    case Change::kUpdate: {
      const std::vector<double> x = data_vector(start, c.data, true, 11u);
      const std::vector<double> y = data_vector(start, c.data, false, 13u);
      a_new = a;
      for (int j = 0; j < c.n; ++j) {
        for (int i = 0; i < c.m; ++i) {
          a_new(i, j) += static_cast<long double>(x[static_cast<std::size_t>(i)]) *
                         y[static_cast<std::size_t>(j)];
        }
      }
      scale = data_scale(start, x, y);
      out = svd::svd_update(kFourThreads, in, x.data(), y.data(), c.keep);
      expected = svd::updated_count(c.m, c.n, c.r);
      break;
    }
  }
  if (c.keep > 0) expected = std::min<index_t>(expected, c.keep);
  ASSERT_EQ(out.r, expected);
  ASSERT_EQ(out.m, a_new.rows());
  ASSERT_EQ(out.n, a_new.cols());
  const SvdFigures f = measure(a_new, out, c.keep > 0, scale);
  EXPECT_TRUE(f.descending);
  if (f.wide_reference) {
    EXPECT_LE(f.values, 16.0);
  }
  EXPECT_LE(f.orthogonality, 10.0);
  EXPECT_LE(f.residual, 10.0);
  RecordProperty("values_eps", std::to_string(f.values));
  RecordProperty("orthogonality", std::to_string(f.orthogonality));
  RecordProperty("residual", std::to_string(f.residual));
}

constexpr Change kIC = Change::kInsertColumn;
constexpr Change kIR = Change::kInsertRow;
constexpr Change kRC = Change::kRemoveColumn;
constexpr Change kRR = Change::kRemoveRow;
constexpr Change kUp = Change::kUpdate;
constexpr Data kRnd = Data::kRandom;
constexpr Data kSpan = Data::kInSpan;
constexpr Data kZ = Data::kZero;

const Case kCases[] = {
    {"insert_column_thin", "distinct", 90, 60, 30, kIC, kRnd, 60, 0},
    {"insert_column_middle", "distinct", 90, 60, 30, kIC, kRnd, 17, 0},
    {"insert_column_full", "distinct", 50, 70, 50, kIC, kRnd, 3, 0},
    {"insert_column_in_span", "distinct", 90, 60, 30, kIC, kSpan, 5, 0},
    {"insert_column_zero", "distinct", 90, 60, 30, kIC, kZ, 0, 0},
    {"insert_column_repeated", "repeated", 90, 60, 30, kIC, kRnd, 30, 0},
    {"insert_column_repeated_span", "repeated", 90, 60, 30, kIC, kSpan, 30, 0},
    {"insert_column_rank_deficient", "rank_deficient", 90, 60, 30, kIC, kRnd, 8, 0},
    {"insert_column_graded", "graded", 90, 60, 30, kIC, kRnd, 8, 0},
    {"insert_column_clustered", "clustered", 90, 60, 30, kIC, kRnd, 8, 0},
    {"insert_column_truncated", "distinct", 90, 60, 30, kIC, kRnd, 60, 30},
    {"insert_column_empty_start", "distinct", 40, 30, 0, kIC, kRnd, 10, 0},
    {"insert_row_thin", "distinct", 60, 90, 30, kIR, kRnd, 12, 0},
    {"insert_row_full", "distinct", 70, 50, 50, kIR, kRnd, 70, 0},
    {"insert_row_in_span", "rank_deficient", 60, 90, 30, kIR, kSpan, 0, 0},
    {"remove_column_thin", "distinct", 90, 60, 30, kRC, kRnd, 21, 0},
    {"remove_column_full", "distinct", 80, 40, 40, kRC, kRnd, 39, 0},
    {"remove_column_square", "distinct", 50, 50, 50, kRC, kRnd, 0, 0},
    {"remove_column_repeated", "repeated", 90, 60, 30, kRC, kRnd, 5, 0},
    {"remove_column_rank_deficient", "rank_deficient", 90, 60, 30, kRC, kRnd, 5, 0},
    {"remove_column_graded", "graded", 90, 60, 30, kRC, kRnd, 5, 0},
    {"remove_column_clustered", "clustered", 90, 60, 30, kRC, kRnd, 5, 0},
    {"update_clustered", "clustered", 60, 60, 60, kUp, kRnd, 0, 0},
    {"remove_column_truncated", "distinct", 90, 60, 30, kRC, kRnd, 5, 10},
    {"remove_row_thin", "distinct", 60, 90, 30, kRR, kRnd, 59, 0},
    {"remove_row_full", "distinct", 40, 80, 40, kRR, kRnd, 7, 0},
    {"update_full_square", "distinct", 60, 60, 60, kUp, kRnd, 0, 0},
    {"update_thin", "distinct", 90, 70, 30, kUp, kRnd, 0, 0},
    {"update_in_span", "distinct", 90, 70, 30, kUp, kSpan, 0, 0},
    {"update_zero", "distinct", 90, 70, 30, kUp, kZ, 0, 0},
    {"update_repeated", "repeated", 60, 60, 60, kUp, kRnd, 0, 0},
    {"update_rank_deficient", "rank_deficient", 60, 60, 60, kUp, kRnd, 0, 0},
    {"update_rank_deficient_thin", "rank_deficient", 90, 70, 30, kUp, kSpan, 0, 0},
    {"update_graded", "graded", 60, 60, 60, kUp, kRnd, 0, 0},
    {"update_truncated", "distinct", 90, 70, 30, kUp, kRnd, 0, 30},
};

INSTANTIATE_TEST_SUITE_P(Families, SvdChange, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace sorvenat::test

namespace sorvenat::test {
namespace {

// Appends truncated to a fixed rank, each from the last one's output: the
// orthogonality must not drift past the goal (the benchmark runs the
// 1000 appends at 2000 rows, rank 100).
TEST(SvdStreaming, TruncatedAppendsKeepTheirOrthogonality) {
  constexpr int m = 300;
  constexpr int r = 20;
  const SvdStart start = make_start("distinct", m, r, r, 5u);
  svd::SvdOutput state;
  state.m = m;
  state.n = r;
  state.r = r;
  state.u.assign(start.u.begin(), start.u.end());
  state.s.assign(start.s.begin(), start.s.end());
  state.v.assign(start.v.begin(), start.v.end());
  for (int step = 0; step < 200; ++step) {
    std::vector<double> x = span_vector(std::vector<double>(state.u.begin(), state.u.end()), m, r,
                                        100u + static_cast<unsigned>(step));
    const std::vector<double> noise = random_vector(m, 900u + static_cast<unsigned>(step));
    for (int i = 0; i < m; ++i)
      x[static_cast<std::size_t>(i)] += 0.1 * noise[static_cast<std::size_t>(i)];
    state = svd::svd_insert(CallContext{}, svd::input_of(state), x.data(), 1, state.n, r);
    ASSERT_EQ(state.r, r);
  }
  const auto worst_gram = [](const svd::Values& q, int rows, int cols) {
    double worst = 0.0;
    for (int a = 0; a < cols; ++a) {
      for (int b = 0; b < cols; ++b) {
        long double dot = 0.0L;
        for (int i = 0; i < rows; ++i) {
          dot += static_cast<long double>(q[static_cast<std::size_t>(i + a * rows)]) *
                 q[static_cast<std::size_t>(i + b * rows)];
        }
        worst = std::max(worst, static_cast<double>(std::fabs(dot - (a == b ? 1.0L : 0.0L))));
      }
    }
    return worst;
  };
  const double unit = std::max(state.m, state.n) * 0x1p-53;
  EXPECT_LE(worst_gram(state.u, state.m, r) / unit, 10.0);
  EXPECT_LE(worst_gram(state.v, state.n, r) / unit, 10.0);
}

}  // namespace
}  // namespace sorvenat::test

namespace sorvenat::test {
namespace {

// Small shapes of every kind (thin, full, wide, tall, r = 0), every change
// and every family, seeded: the goals on each, for the edges a table of
// hand-picked cases may miss (one-row matrices, the last column removed,
// a change in the span of the basis on a rank-deficient start, ...).
TEST(SvdSmallShapes, EveryChangeMeetsTheGoals) {
  const char* families[] = {"distinct", "repeated", "rank_deficient", "graded", "clustered"};
  std::mt19937 random(2024u);
  int checked = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int m = 1 + static_cast<int>(random() % 9);
    const int n = 1 + static_cast<int>(random() % 9);
    const int r = static_cast<int>(random() % (std::min(m, n) + 1));
    const char* family = families[random() % 5];
    const int change = static_cast<int>(random() % 5);
    const bool in_span = r > 0 && random() % 3 == 0;
    const SvdStart start = make_start(family, m, n, r, 31u + static_cast<unsigned>(trial));
    const MatrixL a = product_of(start);
    const svd::SvdInput in = start.input();
    const CallContext one{1, -1, nullptr};
    MatrixL a_new;
    svd::SvdOutput out;
    index_t expected = 0;
    double scale = data_scale(start, {}, {});
    const bool column = change % 2 == 0;
    if (change <= 1) {
      const bool left = column;
      const std::vector<double> x = in_span ? span_vector(left ? start.u : start.v, left ? m : n, r,
                                                          7u + static_cast<unsigned>(trial))
                                            : random_vector(left ? m : n, 7u + trial);
      const int length = column ? n : m;
      const int index = static_cast<int>(random() % (length + 1));
      a_new = inserted(a, x, index, column);
      scale = data_scale(start, x, {});
      out = svd::svd_insert(one, in, x.data(), column ? 1 : 0, index, 0);
      expected = svd::inserted_count(m, n, r, column ? 1 : 0);
    } else if (change <= 3) {
      const int length = column ? n : m;
      const int index = static_cast<int>(random() % length);
      a_new = removed(a, index, column);
      out = svd::svd_remove(one, in, column ? 1 : 0, index, 0);
      expected = svd::removed_count(m, n, r, column ? 1 : 0);
    } else {
      const std::vector<double> x =
          in_span ? span_vector(start.u, m, r, 3u + trial) : random_vector(m, 3u + trial);
      const std::vector<double> y =
          in_span ? span_vector(start.v, n, r, 5u + trial) : random_vector(n, 5u + trial);
      a_new = a;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < m; ++i) {
          a_new(i, j) += static_cast<long double>(x[static_cast<std::size_t>(i)]) *
                         y[static_cast<std::size_t>(j)];
        }
      }
      scale = data_scale(start, x, y);
      out = svd::svd_update(one, in, x.data(), y.data(), 0);
      expected = svd::updated_count(m, n, r);
    }
    SCOPED_TRACE(::testing::Message()
                 << "trial " << trial << ": " << m << "x" << n << " r " << r << " " << family
                 << " change " << change << (in_span ? " in span" : ""));
    ASSERT_EQ(out.r, expected);
    const SvdFigures f = measure(a_new, out, false, scale);
    EXPECT_TRUE(f.descending);
    if (f.wide_reference) {
      EXPECT_LE(f.values, 16.0);
    }
    EXPECT_LE(f.orthogonality, 10.0);
    EXPECT_LE(f.residual, 10.0);
    ++checked;
  }
  EXPECT_EQ(checked, 400);
}

}  // namespace
}  // namespace sorvenat::test

namespace sorvenat::test {
namespace {

// Every root and every tile of the products is computed alone, in a fixed
// grouping: the bits do not depend on the thread count.
TEST(SvdThreads, SameBitsOnOneThreadAndOnSeveral) {
  const SvdStart start = make_start("repeated", 700, 300, 120, 9u);
  const std::vector<double> x = random_vector(700, 1u);
  const std::vector<double> y = random_vector(300, 2u);
  const svd::SvdOutput one =
      svd::svd_update(CallContext{1, -1, nullptr}, start.input(), x.data(), y.data(), 0);
  const svd::SvdOutput many =
      svd::svd_update(CallContext{7, -1, nullptr}, start.input(), x.data(), y.data(), 0);
  ASSERT_EQ(one.r, many.r);
  EXPECT_TRUE(one.s == many.s);
  EXPECT_TRUE(one.u == many.u);
  EXPECT_TRUE(one.v == many.v);
}

}  // namespace
}  // namespace sorvenat::test
