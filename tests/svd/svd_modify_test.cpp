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

// One row of the table: an m-by-n start with r singular values and one change to it. index counts
// from zero and is not used by kUpdate; data is not used by removals. keep = 0 means no
// truncation, and a positive keep caps the number of singular values expected back.
struct Case {
  const char* name;
  const char* family;
  int m, n, r;
  Change change;
  Data data;
  int index;
  int keep;
};

// The left side has m entries and draws on U, the right side n entries and V. Data in the span
// uses at most the first argument's rank, capped at 4, so a start with r = 2 passes 2.
std::vector<double> data_vector(const SvdStart& start, Data data, bool left, std::uint32_t seed) {
  const int rows = left ? start.m : start.n;
  if (data == Data::kZero) return std::vector<double>(static_cast<std::size_t>(rows), 0.0);
  if (data == Data::kInSpan) {
    return span_vector(left ? start.u : start.v, rows, std::min(start.r, 4), seed);
  }
  return random_vector(rows, seed);
}

// Builds the expected matrix without the code under test. Rows are handled as columns of the
// transpose, and the explicit MatrixL gives both arms of the conditional the same type. With 60
// columns and index 17, columns 0 to 16 stay, x becomes column 17 and the old 17 to 59 move to 18
// to 60. An index equal to the column count leaves the right block empty and appends.
MatrixL inserted(const MatrixL& a, const std::vector<double>& x, int index, bool column) {
  const MatrixL at = column ? a : MatrixL(a.transpose());
  MatrixL out(at.rows(), at.cols() + 1);
  out.leftCols(index) = at.leftCols(index);
  for (Eigen::Index i = 0; i < at.rows(); ++i) out(i, index) = x[static_cast<std::size_t>(i)];
  out.rightCols(at.cols() - index) = at.rightCols(at.cols() - index);
  return column ? out : MatrixL(out.transpose());
}

// The mirror of inserted: the columns after index move one place to the left. Removing the first
// or the last column leaves one of the two blocks empty, which Eigen allows.
MatrixL removed(const MatrixL& a, int index, bool column) {
  const MatrixL at = column ? a : MatrixL(a.transpose());
  MatrixL out(at.rows(), at.cols() - 1);
  out.leftCols(index) = at.leftCols(index);
  out.rightCols(at.cols() - index - 1) = at.rightCols(at.cols() - index - 1);
  return column ? out : MatrixL(out.transpose());
}

// A + x y' in long double.
MatrixL updated(const MatrixL& a, const std::vector<double>& x, const std::vector<double>& y) {
  MatrixL out = a;
  for (Eigen::Index j = 0; j < a.cols(); ++j) {
    for (Eigen::Index i = 0; i < a.rows(); ++i) {
      // The cast on the first factor makes the whole product long double. Without it the product
      // would be rounded to double before the sum, and that error would count against the result
      // being judged.
      out(i, j) +=
          static_cast<long double>(x[static_cast<std::size_t>(i)]) * y[static_cast<std::size_t>(j)];
    }
  }
  return out;
}

class SvdChange : public ::testing::TestWithParam<Case> {};

// Each case builds the new matrix twice: densely in long double from the product of the start's
// factors, and through the svd call under test. The switch also sets the expected count and the
// scale for the error bounds. The checks after it are shared by all changes.
TEST_P(SvdChange, MeetsTheGoalsAgainstTheExactNewMatrix) {
  const Case& c = GetParam();
  const SvdStart start = make_start(c.family, c.m, c.n, c.r, 7u + static_cast<unsigned>(c.m));
  const MatrixL a = product_of(start);
  const svd::SvdInput in = start.input();
  MatrixL a_new;
  svd::SvdOutput out;
  index_t expected = 0;
  // Removals bring no new data, so they keep this scale. The insert and update branches replace it
  // with one that includes their vectors.
  double scale = data_scale(start, {}, {});
  switch (c.change) {
    case Change::kInsertColumn:
    case Change::kInsertRow: {
      const bool column = c.change == Change::kInsertColumn;
      // A new column has m entries and so belongs to the left side; a new row has n and belongs to
      // the right. The same flag picks the side here and becomes the 1 or 0 passed to svd_insert.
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
      // The seed differs from that of x. In a square start, the same seed and length would give
      // the same random vector on both sides and test only symmetric changes x x'.
      const std::vector<double> y = data_vector(start, c.data, false, 13u);
      a_new = updated(a, x, y);
      scale = data_scale(start, x, y);
      out = svd::svd_update(kFourThreads, in, x.data(), y.data(), c.keep);
      expected = svd::updated_count(c.m, c.n, c.r);
      break;
    }
  }
  // The cap is a minimum, not a replacement: a keep larger than the untruncated count leaves that
  // count as it is.
  if (c.keep > 0) expected = std::min<index_t>(expected, c.keep);
  // These are fatal because measure compares the factors with a_new, which makes sense only when
  // the count and both dimensions agree.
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
  // The figures go into the test report whether or not the bounds held, so a drift towards a bound
  // can be seen before it fails.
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

// The fields are name, family, m, n, r, change, data, index and keep. An insert index may equal
// the number of rows or columns, as 70 does in insert_row_full, which appends. A removal index
// must be smaller: 39 is the last of the 40 columns in remove_column_full. The data entry in
// removal rows and the index in update rows are only placeholders.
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

// The row name becomes the last part of the test name, so it must be unique in the table and hold
// only letters, digits and underscores.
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
  // The start is copied into an SvdOutput, so the first append takes the same form of input as the
  // later ones, which use the previous result.
  svd::SvdOutput state;
  state.m = m;
  state.n = r;
  state.r = r;
  state.u.assign(start.u.begin(), start.u.end());
  state.s.assign(start.s.begin(), start.s.end());
  state.v.assign(start.v.begin(), start.v.end());
  for (int step = 0; step < 200; ++step) {
    // The new column is a combination of the current U, with a tenth of a random vector added
    // below. It is thus neither wholly inside the span nor wholly new, and each append has to
    // bring in a direction and truncate again.
    std::vector<double> x = span_vector(std::vector<double>(state.u.begin(), state.u.end()), m, r,
                                        100u + static_cast<unsigned>(step));
    const std::vector<double> noise = random_vector(m, 900u + static_cast<unsigned>(step));
    for (int i = 0; i < m; ++i)
      x[static_cast<std::size_t>(i)] += 0.1 * noise[static_cast<std::size_t>(i)];
    // Passing state.n as the index appends at the end, and keep = r holds the rank at 20 while n
    // grows from 20 to 220. The call returns before state is overwritten, so its input is still
    // intact while it runs.
    state = svd::svd_insert(CallContext{}, svd::input_of(state), x.data(), 1, state.n, r);
    // The index arithmetic of worst_gram below relies on r columns in both factors, so a wrong
    // count has to stop the test.
    ASSERT_EQ(state.r, r);
  }
  // Returns the largest entry of |Q'Q - I|, with Q stored by columns: row i of column a is at i +
  // a * rows. The dot products are summed in long double so that the check adds little rounding of
  // its own to what it measures.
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
  // After the appends V has 220 rows and U still has 300, so the unit is 300 * 2^-53, about
  // 3.3e-14, and the goal of ten units about 3.3e-13.
  const double unit = std::max(state.m, state.n) * 0x1p-53;
  EXPECT_LE(worst_gram(state.u, state.m, r) / unit, 10.0);
  EXPECT_LE(worst_gram(state.v, state.n, r) / unit, 10.0);
}

}  // namespace
}  // namespace sorvenat::test

namespace sorvenat::test {
namespace {

// One seeded change of a start: which change (0 insert column, 1 insert
// row, 2 remove column, 3 remove row, 4 a*b'), the data (random, in the
// span of the basis, or zero) times `data_factor`, at a random index; the
// figures against the exact new matrix.
enum class Kind { kRandom, kInSpan, kZero };

// figures is filled in only when count_ok is true. at_end keeps its initial value for a*b'
// changes, which have no index, so it should be read only for the other four.
struct Trial {
  SvdFigures figures;
  bool count_ok = false;
  bool at_end = true;  // an insert or removal at the last row or column
};

// Unlike data_vector, this uses all r columns of the basis. With r = 0 there is no span to draw
// from, and kInSpan falls through to random data. The factor is applied last, so it scales both
// kinds alike.
std::vector<double> trial_vector(const SvdStart& start, bool left, Kind kind, std::uint32_t seed,
                                 double factor) {
  const int rows = left ? start.m : start.n;
  std::vector<double> x(static_cast<std::size_t>(rows), 0.0);
  if (kind == Kind::kInSpan && start.r > 0) {
    x = span_vector(left ? start.u : start.v, rows, start.r, seed);
  } else if (kind != Kind::kZero) {
    x = random_vector(rows, seed);
  }
  for (double& e : x) e *= factor;
  return x;
}

// Makes the change both on the dense matrix and through the svd call, like the table test, but
// with the index drawn from the caller's generator. Inserts and removals take one draw and a*b'
// takes none, so a new draw here would shift the later trials of the calling test.
Trial random_change(const SvdStart& start, int change, Kind kind, double factor,
                    const CallContext& context, std::mt19937& random, std::uint32_t seed) {
  const int m = start.m;
  const int n = start.n;
  const MatrixL a = product_of(start);
  const svd::SvdInput in = start.input();
  MatrixL a_new;
  svd::SvdOutput out;
  index_t expected = 0;
  double scale = data_scale(start, {}, {});
  // Even numbers are the column changes and odd ones the row changes. For change 4 the flag is set
  // too, but that branch does not read it.
  const bool column = change % 2 == 0;
  const int length = column ? n : m;
  Trial trial;
  if (change <= 1) {
    const std::vector<double> x = trial_vector(start, column, kind, seed, factor);
    // An insert has length + 1 possible places, the last being after the end. A removal below has
    // only length, so its remainder is taken by length and stays below it.
    const int index = static_cast<int>(random() % (length + 1));
    trial.at_end = index == length;
    a_new = inserted(a, x, index, column);
    scale = data_scale(start, x, {});
    out = svd::svd_insert(context, in, x.data(), column ? 1 : 0, index, 0);
    expected = svd::inserted_count(m, n, start.r, column ? 1 : 0);
  } else if (change <= 3) {
    const int index = static_cast<int>(random() % length);
    trial.at_end = index == length - 1;
    a_new = removed(a, index, column);
    out = svd::svd_remove(context, in, column ? 1 : 0, index, 0);
    expected = svd::removed_count(m, n, start.r, column ? 1 : 0);
  } else {
    // Zero data: b = 0 (a random), the change that leaves A as it is.
    // The factor on a or on b, by the seed's parity.
    const double a_factor = seed % 2 == 0 ? factor : 1.0;
    const std::vector<double> x =
        trial_vector(start, true, kind == Kind::kZero ? Kind::kRandom : kind, 3u + seed, a_factor);
    const std::vector<double> y = trial_vector(start, false, kind, 5u + seed, factor / a_factor);
    a_new = updated(a, x, y);
    scale = data_scale(start, x, y);
    out = svd::svd_update(context, in, x.data(), y.data(), 0);
    expected = svd::updated_count(m, n, start.r);
  }
  trial.count_ok = out.r == expected;
  // With an unexpected count the figures stay at their defaults, and count_ok tells the caller not
  // to use them.
  if (trial.count_ok) trial.figures = measure(a_new, out, false, scale);
  return trial;
}

void expect_goals(const Trial& trial) {
  // A failure here leaves only expect_goals, not the test that called it. A caller that goes on to
  // read the figures has to look at count_ok itself.
  ASSERT_TRUE(trial.count_ok);
  const SvdFigures& f = trial.figures;
  EXPECT_TRUE(f.descending);
  if (f.wide_reference) {
    EXPECT_LE(f.values, 16.0);
  }
  EXPECT_LE(f.orthogonality, 10.0);
  EXPECT_LE(f.residual, 10.0);
}

// Both tests below pick an entry with random() % 5, so a family added here is not used until those
// remainders change too. Reordering the list changes which family each trial gets.
const char* const kFamilies[] = {"distinct", "repeated", "rank_deficient", "graded", "clustered"};

// Small shapes of every kind (thin, full, wide, tall, r = 0), every change
// and every family, seeded: the goals on each, for the edges a table of
// hand-picked cases may miss (one-row matrices, the last column removed,
// a change in the span of the basis on a rank-deficient start, ...).
TEST(SvdSmallShapes, EveryChangeMeetsTheGoals) {
  // The generator's raw output is fixed by the C++ standard, and taking remainders avoids the
  // library's own distributions, so the same sequence of shapes comes up on each platform.
  std::mt19937 random(2024u);
  for (int trial = 0; trial < 400; ++trial) {
    const int m = 1 + static_cast<int>(random() % 9);
    const int n = 1 + static_cast<int>(random() % 9);
    // The rank runs from 0 to min(m, n) inclusive, which covers the empty and the full start.
    const int r = static_cast<int>(random() % (std::min(m, n) + 1));
    const char* family = kFamilies[random() % 5];
    const int change = static_cast<int>(random() % 5);
    // With r = 0 the test stops at the first condition and takes no draw, so the sequence that
    // follows depends on r.
    const bool in_span = r > 0 && random() % 3 == 0;
    const SvdStart start = make_start(family, m, n, r, 31u + static_cast<unsigned>(trial));
    // The trace names the trial and its shape, so a failure inside the loop can be traced to one
    // start and one change.
    SCOPED_TRACE(::testing::Message()
                 << "trial " << trial << ": " << m << "x" << n << " r " << r << " " << family
                 << " change " << change << (in_span ? " in span" : ""));
    expect_goals(random_change(start, change, in_span ? Kind::kInSpan : Kind::kRandom, 1.0,
                               CallContext{1, -1, nullptr}, random,
                               7u + static_cast<unsigned>(trial)));
  }
}

// A survey over random sizes (to 64), ranks (thin to full), families,
// data (random, in the span of U or V, zero), scales (1, 2^-600, 2^600:
// squares of the singular values past the range of a double; 2^-1060:
// data in the subnormal range, where a new direction taken as it is would
// be rounded to a few bits) and changes
// at random indices: every trial meets the goals, and the worst figure of
// each group is printed (docs/svd_performance.md quotes them).
TEST(SvdSurvey, RandomSizesFamiliesAndScalesMeetTheGoals) {
  struct Worst {
    double values = 0, orthogonality = 0, residual = 0;
    int trials = 0;
  };
  // A vector searched in order, not a map, keeps the groups in the order they first appeared when
  // the table is printed.
  std::vector<std::pair<std::string, Worst>> groups;
  const auto record = [&](const std::string& group, const SvdFigures& f) {
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == group; });
    // Inserting may move the elements and invalidate the old end, so the iterator is taken from
    // what insert returns.
    if (it == groups.end()) it = groups.insert(groups.end(), {group, Worst{}});
    it->second.values = std::max(it->second.values, f.values);
    it->second.orthogonality = std::max(it->second.orthogonality, f.orthogonality);
    it->second.residual = std::max(it->second.residual, f.residual);
    ++it->second.trials;
  };
  const char* const changes[] = {"insert column", "insert row", "remove column", "remove row",
                                 "a*b'"};
  const char* const kinds[] = {"random data", "data in the span", "zero data"};
  // factors and scales are read with the same index and must keep the same order. Near 2^-1060 a
  // double has only about 15 significant bits, since the smallest subnormal is 2^-1074.
  const double factors[] = {1.0, 0x1p-600, 0x1p600, 0x1p-1060};
  const char* const scales[] = {"scale 1", "scale 2^-600", "scale 2^600", "scale 2^-1060"};
  std::mt19937 random(77u);
  for (int trial = 0; trial < 600; ++trial) {
    // Sizes run from 2 to 64. Starting at 2 means that removing a row or a column still leaves at
    // least one.
    const int m = 2 + static_cast<int>(random() % 63);
    const int n = 2 + static_cast<int>(random() % 63);
    const int top = std::min(m, n);
    const int shape = static_cast<int>(random() % 3);  // thin, full, any
    // With top = 10 a thin start has rank 3 and a full one rank 10. The max keeps a thin start at
    // rank 1 when top is 2, where the division gives 0. Only the third shape can give r = 0, and
    // only it takes another draw.
    const int r = shape == 0   ? std::max(1, top / 3)
                  : shape == 1 ? top
                               : static_cast<int>(random() % (top + 1));
    const int family = static_cast<int>(random() % 5);
    const int change = static_cast<int>(random() % 5);
    const int kind = static_cast<int>(random() % 3);
    const int scale = static_cast<int>(random() % 4);
    SvdStart start = make_start(kFamilies[family], m, n, r, 500u + static_cast<unsigned>(trial));
    // Scaling the singular values scales the whole matrix and leaves U and V orthonormal. The same
    // factor is passed to random_change, so the new data is scaled along with the matrix.
    for (double& s : start.s) s *= factors[scale];
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ": " << m << "x" << n << " r " << r
                                      << " " << kFamilies[family] << " " << changes[change] << " "
                                      << kinds[kind] << " " << scales[scale]);
    // The cast relies on the strings in kinds following the order of the enumerators of Kind;
    // otherwise the groups would be printed under the wrong names.
    const Trial t = random_change(start, change, static_cast<Kind>(kind), factors[scale],
                                  kFourThreads, random, 9u + static_cast<unsigned>(trial));
    expect_goals(t);
    // Without the expected count there are no figures, and recording the defaults would add a
    // trial to a group without measuring it.
    if (!t.count_ok) continue;
    // One trial is recorded in several groups, so the trial counts in the table add up to more
    // than the 600 trials.
    record(std::string("family ") + kFamilies[family], t.figures);
    record(changes[change], t.figures);
    record(kinds[kind], t.figures);
    record(scales[scale], t.figures);
    // The a*b' change is left out because it has no index.
    if (change < 4) record(t.at_end ? "at the last index" : "at an inner index", t.figures);
    record(r == top ? "full start" : "thin start", t.figures);
  }
  std::printf(
      "| group | trials | values (eps N) | orthogonality (max(m,n) eps) | residual (max(m,n) eps "
      "N) |\n");
  for (const auto& [group, w] : groups) {
    std::printf("| %s | %d | %.3f | %.3f | %.3f |\n", group.c_str(), w.trials, w.values,
                w.orthogonality, w.residual);
  }
}

}  // namespace
}  // namespace sorvenat::test

namespace sorvenat::test {
namespace {

// Every root and every tile of the products is computed alone, in a fixed
// grouping: the bits do not depend on the thread count.
TEST(SvdThreads, SameBitsOnOneThreadAndOnSeveral) {
  // Both runs use the same start and the same vectors, so the thread count in the CallContext is
  // the only thing that differs between them.
  const SvdStart start = make_start("repeated", 700, 300, 120, 9u);
  const std::vector<double> x = random_vector(700, 1u);
  const std::vector<double> y = random_vector(300, 2u);
  const svd::SvdOutput one =
      svd::svd_update(CallContext{1, -1, nullptr}, start.input(), x.data(), y.data(), 0);
  const svd::SvdOutput many =
      svd::svd_update(CallContext{7, -1, nullptr}, start.input(), x.data(), y.data(), 0);
  // The counts come first: with different counts the arrays would differ in length, and comparing
  // them would say nothing about the bits.
  ASSERT_EQ(one.r, many.r);
  EXPECT_TRUE(one.s == many.s);
  EXPECT_TRUE(one.u == many.u);
  EXPECT_TRUE(one.v == many.v);
  // A tall thin U, whose product is shared out in row tiles.
  const SvdStart tall = make_start("distinct", 5000, 30, 30, 4u);
  const std::vector<double> column = random_vector(5000, 3u);
  // Index 30 equals the number of columns, so the new column is appended. The start already has
  // full rank 30, and the random column adds a direction outside its span.
  const svd::SvdOutput tall_one =
      svd::svd_insert(CallContext{1, -1, nullptr}, tall.input(), column.data(), 1, 30, 0);
  const svd::SvdOutput tall_many =
      svd::svd_insert(CallContext{7, -1, nullptr}, tall.input(), column.data(), 1, 30, 0);
  // The comparison is exact, with no tolerance. A sum grouped according to the thread count could
  // round differently and would fail here.
  EXPECT_TRUE(tall_one.s == tall_many.s);
  EXPECT_TRUE(tall_one.u == tall_many.u);
  EXPECT_TRUE(tall_one.v == tall_many.v);
}

}  // namespace
}  // namespace sorvenat::test
