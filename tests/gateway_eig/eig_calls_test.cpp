// Calls with sound inputs: shapes and values for each number of outputs,
// the forms of the vectors, the smallest orders, and accuracy on the inputs
// sorvenat refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <utility>

#include "eig/rank_one_eig.h"
#include "tests/gateway_eig/eig_fixture.h"

namespace sorvenat::test {
namespace {

using Shapes = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Unsorted, with a repeat and a zero weight: every deflation kind at once.
const std::vector<double> kD = {2.0, -0.25, 0.5, -0.25, -1.5};
const std::vector<double> kZ = {0.25, -0.5, 0.0, 0.375, -0.5};
constexpr double kRho = -0.75;

struct Direct {
  std::vector<double> lambda, q;
};

Direct solve_directly(const std::vector<double>& d, const std::vector<double>& z, double rho) {
  Direct r;
  r.lambda.assign(d.size(), 0.0);
  r.q.assign(d.size() * d.size(), 0.0);
  const EigStatus status = rank_one_eig(CallContext{}, d, z, rho, r.lambda, r.q.data(),
                                        static_cast<std::ptrdiff_t>(d.size()));
  EXPECT_EQ(status, EigStatus::kOk);
  return r;
}

// nlhs 0 and 1 alike: lambda only, and nothing but lambda is made (the
// caller's arrays are only read, so no copies either). nlhs 2 adds Q.
TEST(EigCalls, OutputsForEachNumberRequested) {
  const Direct direct = solve_directly(kD, kZ, kRho);
  for (const int nlhs : {0, 1, 2}) {
    SCOPED_TRACE(nlhs);
    const CallResult r = call_eig(nlhs, eig_problem(kD, kZ, kRho));
    ASSERT_FALSE(r.raised) << r.error_text();
    ASSERT_EQ(r.outputs.size(), nlhs == 2 ? 2u : 1u);
    ASSERT_TRUE(r.outputs[0]);
    EXPECT_EQ(r.outputs[0]->rows, 5);
    EXPECT_EQ(r.outputs[0]->cols, 1);
    EXPECT_EQ(bits(r.outputs[0]->real), bits(direct.lambda));
    if (nlhs == 2) {
      ASSERT_TRUE(r.outputs[1]);
      EXPECT_EQ(r.outputs[1]->rows, 5);
      EXPECT_EQ(r.outputs[1]->cols, 5);
      EXPECT_TRUE(r.outputs[1]->higher.empty());
      EXPECT_EQ(bits(r.outputs[1]->real), bits(direct.q));
      EXPECT_EQ(r.created_shapes, (Shapes{{5, 1}, {5, 5}}));
    } else {
      EXPECT_EQ(r.created_shapes, (Shapes{{5, 1}}));
    }
  }
}

// A row and a column are the same problem, in any combination.
TEST(EigCalls, RowsAndColumnsAlike) {
  const Direct direct = solve_directly(kD, kZ, kRho);
  for (const bool d_row : {false, true}) {
    for (const bool z_row : {false, true}) {
      for (const bool rho_matrix : {false, true}) {
        SCOPED_TRACE(::testing::Message() << d_row << z_row << rho_matrix);
        const std::vector<ArrayValue> inputs = {
            d_row ? ArrayValue::row(kD) : ArrayValue::column(kD),
            z_row ? ArrayValue::row(kZ) : ArrayValue::column(kZ),
            rho_matrix ? ArrayValue::matrix(1, 1, {kRho}) : ArrayValue::scalar(kRho)};
        const CallResult r = call_eig(2, inputs);
        ASSERT_FALSE(r.raised) << r.error_text();
        EXPECT_EQ(r.outputs[0]->rows, 5);
        EXPECT_EQ(r.outputs[0]->cols, 1);
        EXPECT_EQ(bits(r.outputs[0]->real), bits(direct.lambda));
        EXPECT_EQ(bits(r.outputs[1]->real), bits(direct.q));
      }
    }
  }
}

// n = 0 in each empty form: lambda 0-by-1, Q 0-by-0.
TEST(EigCalls, EmptyInputsGiveEmptyOutputs) {
  for (const auto& [rows, cols] : Shapes{{0, 0}, {0, 1}, {1, 0}}) {
    SCOPED_TRACE(::testing::Message() << rows << "-by-" << cols);
    const ArrayValue empty = ArrayValue::matrix(rows, cols, {});
    const CallResult r = call_eig(2, {empty, empty, ArrayValue::scalar(-2.0)});
    ASSERT_FALSE(r.raised) << r.error_text();
    EXPECT_EQ(r.outputs[0]->rows, 0);
    EXPECT_EQ(r.outputs[0]->cols, 1);
    EXPECT_EQ(r.outputs[1]->rows, 0);
    EXPECT_EQ(r.outputs[1]->cols, 0);
  }
}

// n = 1 is d + rho*z^2 with Q = 1, whatever the sign of rho or of z.
TEST(EigCalls, OrderOneIsExact) {
  for (const auto& [z, rho] :
       std::vector<std::pair<double, double>>{{0.5, 2.0}, {-0.5, -2.0}, {0.0, 3.0}, {1.5, 0.0}}) {
    SCOPED_TRACE(::testing::Message() << "z " << z << " rho " << rho);
    const CallResult r = call_eig(2, eig_problem({1.25}, {z}, rho));
    ASSERT_FALSE(r.raised) << r.error_text();
    EXPECT_EQ(r.outputs[0]->real, std::vector<double>{1.25 + rho * z * z});
    EXPECT_EQ(std::fabs(r.outputs[1]->real[0]), 1.0);
  }
}

struct Family {
  const char* name;
  std::vector<double> d, z;
  double rho;
};

std::vector<Family> families() {
  const double tiny = 1e-300;
  const double ulp = std::nextafter(1.0, 2.0) - 1.0;
  return {
      {"n = 2", {1.0, 3.0}, {0.6, 0.8}, 1.5},
      {"n = 2 equal poles", {2.0, 2.0}, {0.6, -0.8}, 1.0},
      {"rho < 0", {0.0, 1.0, 2.0, 3.0, 4.0}, {0.5, 0.5, 0.5, 0.5, 0.5}, -1.0},
      {"repeats of multiplicity 4",
       {1.0, 1.0, 1.0, 1.0, 2.0, 3.0, 3.0},
       {0.3, -0.2, 0.4, 0.1, 0.5, 0.6, -0.2},
       0.8},
      {"zero weights, rho < 0",
       {5.0, 4.0, 3.0, 2.0, 1.0, 0.0},
       {0.0, 0.7, 0.0, 0.0, -0.7, 0.1},
       -2.5},
      {"poles an ulp apart", {1.0, 1.0 + ulp, 1.0 + 2 * ulp, 2.0}, {0.5, 0.5, 0.5, 0.5}, 1.0},
      {"tiny weights", {0.0, 1.0, 2.0, 3.0}, {tiny, 0.5, tiny, 0.5}, 1.0},
      {"signed zeros", {-0.0, 0.0, 1.0, -1.0}, {0.5, -0.0, 0.5, 0.5}, 1.0},
      {"rho = 0", {3.0, 1.0, 2.0}, {0.5, 0.5, 0.5}, 0.0},
      {"z = 0", {3.0, 1.0, 2.0}, {0.0, 0.0, -0.0}, -4.0},
      {"sum z^2 > 1", {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}, {2.0, -3.0, 1.0, 4.0, 0.5, 2.5}, 0.1},
  };
}

// Against the dense solver, with and without vectors (the same lambda bits
// either way), without the option and with 'accurate', which is also
// rank_one_eig's relative path bit for bit.
TEST(EigCalls, AccurateOnFamiliesSorvenatRefuses) {
  for (const bool option : {false, true}) {
    for (const Family& f : families()) {
      SCOPED_TRACE(::testing::Message() << f.name << (option ? ", 'accurate'" : ""));
      const auto inputs = [&] {
        return option ? accurate_problem(f.d, f.z, f.rho) : eig_problem(f.d, f.z, f.rho);
      };
      const CallResult with_q = call_eig(2, inputs());
      ASSERT_FALSE(with_q.raised) << with_q.error_text();
      expect_accurate(f.d, f.z, f.rho, with_q.outputs[0]->real, with_q.outputs[1]->real);
      const CallResult values = call_eig(1, inputs());
      ASSERT_FALSE(values.raised) << values.error_text();
      EXPECT_EQ(bits(values.outputs[0]->real), bits(with_q.outputs[0]->real));
      if (!option) continue;
      const std::size_t n = f.d.size();
      std::vector<double> lambda(n), q(n * n);
      ASSERT_EQ(rank_one_eig(CallContext{}, f.d, f.z, f.rho, lambda, q.data(),
                             static_cast<std::ptrdiff_t>(n), EigAccuracy::kRelative),
                EigStatus::kOk);
      EXPECT_EQ(bits(with_q.outputs[0]->real), bits(lambda));
      EXPECT_EQ(bits(with_q.outputs[1]->real), bits(q));
      EXPECT_EQ(values.created_shapes, (Shapes{{static_cast<std::int32_t>(n), 1}}));
    }
  }
}

// The option in any case, as MATLAB functions take theirs: the same call.
TEST(EigCalls, OptionInAnyCase) {
  const CallResult lower = call_eig(2, accurate_problem(kD, kZ, kRho));
  ASSERT_FALSE(lower.raised) << lower.error_text();
  for (const char* spelling : {"Accurate", "ACCURATE", "aCcUrAtE"}) {
    SCOPED_TRACE(spelling);
    std::vector<ArrayValue> inputs = eig_problem(kD, kZ, kRho);
    inputs.push_back(char_row(spelling));
    const CallResult other = call_eig(2, inputs);
    ASSERT_FALSE(other.raised) << other.error_text();
    EXPECT_EQ(bits(other.outputs[0]->real), bits(lower.outputs[0]->real));
    EXPECT_EQ(bits(other.outputs[1]->real), bits(lower.outputs[1]->real));
  }
}

}  // namespace
}  // namespace sorvenat::test
