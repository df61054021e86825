// Every bad input of sorvenat_arrow, and of a complex call of sorvenat_eig,
// raises its sorvenat:* identifier before any array is made.
#include <gtest/gtest.h>

#include <limits>

#include "host/host_arrays.h"
#include "tests/gateway_arrow/arrow_fixture.h"

namespace sorvenat::test {
namespace {

using host::ArrayClass;
using sorvenat::testing::BadCall;
using sorvenat::testing::complex_of;
using sorvenat::testing::of_class;
using sorvenat::testing::sparse_of;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Finite by itself, below the largest double of about 1.8e308, but a complex number with both
// parts this large has modulus about 2.1e308, which is not.
constexpr double kHuge = 1.5e308;

// A well-formed problem with three poles. The bad calls are built from these values, so that the
// fault named in each label is what sets the call apart.
const ArrayValue kD = ArrayValue::column({2.0, 1.0, 1.0});
const ArrayValue kZ = ArrayValue::column({0.5, 0.0, 0.5});
const ArrayValue kScalar = ArrayValue::scalar(-1.0);
const ArrayValue kZComplex = complex_column({{0.5, 0.25}, {0.0, 0.0}, {0.0, -0.5}});

// The checks both functions share, on either of them.
std::vector<BadCall> shared_bad_calls(const char* scalar) {
  // Two pages of three poles. A z with one column is not spread over the pages but refused, while
  // three scalars fail to match p = 2.
  const ArrayValue d_pages = ArrayValue::matrix(3, 2, {2.0, 1.0, 1.0, 0.0, 1.0, 2.0});
  const ArrayValue z_pages = ArrayValue::matrix(3, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
  // The third input is alpha for one function and rho for the other, which changes some
  // identifiers and message texts but not the faults themselves.
  const bool alpha = std::string(scalar) == "alpha";
  // Each entry holds a label, the number of outputs requested, the inputs, the identifier and text
  // expected in the message. Element numbers in messages count from 1, so a NaN in the middle of
  // three poles is d(2). Infinity is reported without its sign: -kInf in the last weight gives
  // "z(3) is Inf".
  return {
      {"two inputs", 1, {kD, kZ}, "sorvenat:notEnoughInputs", alpha ? "d, z and alpha" : "rho"},
      {"five inputs",
       1,
       {kD, kZ, kScalar, char_row("accurate"), kScalar},
       "sorvenat:tooManyInputs",
       "got 5"},
      {"option misspelt",
       2,
       {kD, kZ, kScalar, char_row("acurate")},
       "sorvenat:badOption",
       "'acurate'"},
      {"three outputs", 3, {kD, kZ, kScalar}, "sorvenat:tooManyOutputs", "3 were requested"},
      {"d complex",
       1,
       {complex_of(kD), kZ, kScalar},
       "sorvenat:notRealFullDouble",
       "Input 1 (d) is complex"},
      {"scalar complex",
       2,
       {kD, kZComplex, complex_of(kScalar)},
       "sorvenat:notRealFullDouble",
       "Input 3 ("},
      {"z single",
       1,
       {kD, of_class(kZ, ArrayClass::kSingle), kScalar},
       "sorvenat:notRealFullDouble",
       "Input 2 (z) is not of class double"},
      {"z complex and sparse",
       2,
       {kD, sparse_of(kZComplex), kScalar},
       "sorvenat:notRealFullDouble",
       "sparse; expected a full (not sparse) double array, real or complex"},
      {"d 3-D",
       1,
       {ArrayValue::pages(3, 1, 2, {1, 2, 3, 4, 5, 6}), kZ, kScalar},
       "sorvenat:tooManyDimensions",
       "3 dimensions"},
      {"complex z short",
       1,
       {kD, complex_column({{0.5, 0.5}}), kScalar},
       "sorvenat:sizeMismatch",
       "z is 1-by-1"},
      {"pages with a vector z", 1, {d_pages, kZ, kScalar}, "sorvenat:sizeMismatch", "3-by-2"},
      {"scalar empty",
       1,
       {kD, kZ, ArrayValue::matrix(1, 0, {})},
       alpha ? "sorvenat:alphaEmpty" : "sorvenat:rhoEmpty",
       alpha ? "alpha is empty" : "rho is empty"},
      {"scalar a vector",
       1,
       {kD, kZ, ArrayValue::row({1.0, 2.0})},
       alpha ? "sorvenat:alphaSizeMismatch" : "sorvenat:rhoSizeMismatch",
       "expected a scalar"},
      {"scalar for the wrong number of pages",
       2,
       {d_pages, z_pages, ArrayValue::row({1, 2, 3})},
       alpha ? "sorvenat:alphaSizeMismatch" : "sorvenat:rhoSizeMismatch",
       "p = 2"},
      {"d NaN",
       1,
       {ArrayValue::column({2.0, kNaN, 1.0}), kZ, kScalar},
       "sorvenat:notFinite",
       "d(2) is NaN"},
      {"z Inf",
       2,
       {kD, ArrayValue::column({0.5, 0.0, -kInf}), kScalar},
       "sorvenat:notFinite",
       alpha ? "z(3) is Inf; expected finite values in d(1..n), z(1..n) and alpha"
             : "z(3) is Inf; expected finite values in d(1..n), z(1..n) and rho"},
      {"imaginary part NaN",
       2,
       {kD, complex_column({{0.5, 0.0}, {0.0, kNaN}, {1.0, 1.0}}), kScalar},
       "sorvenat:notFinite",
       "z(2) is NaN"},
      {"real part Inf",
       1,
       {kD, complex_column({{0.5, 0.0}, {0.0, 1.0}, {kInf, 1.0}}), kScalar},
       "sorvenat:notFinite",
       "z(3) is Inf"},
      {"scalar NaN",
       1,
       {kD, kZ, ArrayValue::scalar(kNaN)},
       "sorvenat:notFinite",
       alpha ? "alpha(1) is NaN" : "rho(1) is NaN"},
  };
}

TEST(ArrowErrors, EachBadInputHasItsIdentifier) {
  sorvenat::testing::expect_every_call_refused(SORVENAT_ARROW_MODULE_PATH,
                                               shared_bad_calls("alpha"));
}

TEST(ArrowErrors, ComplexCallsOfSorvenatEigHaveTheirIdentifiers) {
  // The shared list is run with rho's names, then extended by overflows of the rank-one term,
  // which the arrowhead does not have.
  std::vector<BadCall> calls = shared_bad_calls("rho");
  // |z|^2 beyond the double range: rho*norm(z)^2 overflows, here through a
  // modulus whose parts are finite.
  calls.push_back({"modulus overflows",
                   1,
                   {kD, complex_column({{kHuge, kHuge}, {0.0, 0.0}, {0.0, 0.0}}), kScalar},
                   "sorvenat:rankOneOverflow",
                   "overflows"});
  // Both moduli are finite here, 1e200. Only their squares, 1e400, leave the double range, so
  // testing the moduli alone would not find this.
  calls.push_back({"rank-one term of complex z overflows",
                   2,
                   {kD, complex_column({{1e200, 0.0}, {0.0, 1e200}, {0.0, 0.0}}), kScalar},
                   "sorvenat:rankOneOverflow",
                   "overflows"});
  sorvenat::testing::expect_every_call_refused(SORVENAT_EIG_MODULE_PATH, calls);
}

// The arrowhead has no rank-one term: a modulus beyond the double range is
// found by the solver, after the outputs are made, and raised as out of
// range with nothing handed back.
TEST(ArrowErrors, ModulusBeyondTheRangeIsOutOfRange) {
  // The z that sorvenat_eig refuses as rankOneOverflow in the test above. Its parts are finite, so
  // a check of the elements for NaN and Inf lets it pass.
  const CallResult r =
      call_arrow(2, {kD, complex_column({{kHuge, kHuge}, {0.0, 0.0}, {0.0, 0.0}}), kScalar});
  ASSERT_TRUE(r.raised);
  EXPECT_EQ(r.identifier, "sorvenat:outOfRange");
  EXPECT_NE(r.message.find("[diag(d) z; z' alpha]"), std::string::npos) << r.message;
  // Arrays may already exist when the error is raised, but no slot may hold one afterwards.
  for (const auto& output : r.outputs) EXPECT_FALSE(output);
}

// Eigenvectors of order n + 1 beyond 46340 are refused before anything is
// made; n = 46340 is one too many for the arrowhead.
TEST(ArrowErrors, OrderTooLargeForVectors) {
  // The order becomes 46341, whose square 2147488281 exceeds the largest signed 32-bit integer,
  // 2147483647; 46340 squared, 2147395600, still fits.
  const int n = 46340;
  std::vector<double> d(n), z(n, 0.0);
  // The poles run from 46340 down to 1, distinct and finite, so nothing but the order can be the
  // reason for the refusal.
  for (int j = 0; j < n; ++j) d[static_cast<std::size_t>(j)] = n - j;
  const CallResult r = call_arrow(2, sorvenat::testing::column_inputs(d, z, 1.0));
  ASSERT_TRUE(r.raised);
  EXPECT_EQ(r.identifier, "sorvenat:orderTooLarge");
  // No array at all, not even lambda: the refusal must come before Q, which would need about 17
  // GB.
  EXPECT_EQ(r.arrays_created, 0);
}

}  // namespace
}  // namespace sorvenat::test
