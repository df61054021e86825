// Every bad input raises its own identifier before any array is made, and
// the call hands back nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "tests/gateway/module_fixture.h"
#include "tests/support/module_calls.h"

namespace sorvenat::test {
namespace {

using host::ArrayClass;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using sorvenat::testing::BadCall;
using sorvenat::testing::complex_of;
using sorvenat::testing::of_class;
using sorvenat::testing::sparse_of;

// d = 1..n and z of equal non-zero weights: a sound problem but for its size.
std::vector<ArrayValue> large_problem(int n) {
  std::vector<double> d(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) d[static_cast<std::size_t>(j)] = j;
  return problem(d, std::vector<double>(d.size(), 1e-3), 1.0);
}

std::vector<BadCall> bad_calls() {
  const ArrayValue d = ArrayValue::column({0.0, 1.0, 2.0});
  const ArrayValue z = ArrayValue::column({0.5, 0.5, 0.5});
  const ArrayValue rho = ArrayValue::scalar(1.0);
  return {
      {"no inputs", 1, {}, "sorvenat:notEnoughInputs"},
      {"two inputs", 1, {d, z}, "sorvenat:notEnoughInputs"},
      {"four inputs", 1, {d, z, rho, rho}, "sorvenat:tooManyInputs"},
      {"five inputs, two outputs", 2, {d, z, rho, d, z}, "sorvenat:tooManyInputs"},
      {"three outputs", 3, {d, z, rho}, "sorvenat:tooManyOutputs"},
      {"d single", 1, {of_class(d, ArrayClass::kSingle), z, rho}, "sorvenat:notRealFullDouble"},
      {"z char", 1, {d, of_class(z, ArrayClass::kChar), rho}, "sorvenat:notRealFullDouble"},
      // Values the other classes cannot hold reach the host saturated.
      {"d single beyond its range",
       1,
       {of_class(ArrayValue::column({-1e300, 1e300, kNaN}), ArrayClass::kSingle), z, rho},
       "sorvenat:notRealFullDouble"},
      {"z char from NaN and 1e9",
       2,
       {d, of_class(ArrayValue::column({kNaN, 1e9, -5.0}), ArrayClass::kChar), rho},
       "sorvenat:notRealFullDouble"},
      {"rho logical", 1, {d, z, of_class(rho, ArrayClass::kLogical)}, "sorvenat:notRealFullDouble"},
      {"d complex", 1, {complex_of(d), z, rho}, "sorvenat:notRealFullDouble"},
      {"rho complex", 2, {d, z, complex_of(rho)}, "sorvenat:notRealFullDouble"},
      {"z sparse", 1, {d, sparse_of(z), rho}, "sorvenat:notRealFullDouble"},
      {"d matrix", 1, {ArrayValue::matrix(2, 2, {0, 1, 2, 3}), z, rho}, "sorvenat:dNotVector"},
      {"z short", 1, {d, ArrayValue::column({0.5, 0.5}), rho}, "sorvenat:zTooShort"},
      {"z empty", 2, {d, ArrayValue::matrix(0, 0, {}), rho}, "sorvenat:zTooShort"},
      {"rho empty", 1, {d, z, ArrayValue::matrix(0, 0, {})}, "sorvenat:rhoEmpty"},
      {"rho 1-by-0 with empty d",
       2,
       {ArrayValue::matrix(0, 0, {}), ArrayValue::matrix(0, 0, {}), ArrayValue::matrix(1, 0, {})},
       "sorvenat:rhoEmpty"},
      {"NaN in d", 1, {ArrayValue::column({0.0, kNaN, 2.0}), z, rho}, "sorvenat:notFinite"},
      {"Inf in z", 2, {d, ArrayValue::column({0.5, 0.5, kInf}), rho}, "sorvenat:notFinite"},
      {"NaN rho", 1, {d, z, ArrayValue::scalar(kNaN)}, "sorvenat:notFinite"},
      {"Inf rho", 1, {d, z, ArrayValue::scalar(kInf)}, "sorvenat:notFinite"},
      {"d repeated", 1, {ArrayValue::column({0.0, 1.0, 1.0}), z, rho}, "sorvenat:dNotAscending"},
      {"d descending", 2, {ArrayValue::column({2.0, 1.0, 0.0}), z, rho}, "sorvenat:dNotAscending"},
      {"d -0 after +0",
       1,
       {ArrayValue::column({0.0, -0.0}), ArrayValue::column({0.5, 0.5}), rho},
       "sorvenat:dNotAscending"},
      {"rho zero", 1, {d, z, ArrayValue::scalar(0.0)}, "sorvenat:rhoNotPositive"},
      {"rho negative", 2, {d, z, ArrayValue::scalar(-1.0)}, "sorvenat:rhoNotPositive"},
      {"zero weight n=2",
       2,
       {ArrayValue::column({0.0, 1.0}), ArrayValue::column({0.5, 0.0}), rho},
       "sorvenat:zeroWeight"},
      {"zero weight n=3", 1, {d, ArrayValue::column({0.5, -0.0, 0.5}), rho}, "sorvenat:zeroWeight"},
      {"rho*|z|^2 overflows",
       1,
       {d, ArrayValue::column({1e200, 1e200, 1e200}), rho},
       "sorvenat:rankOneOverflow"},
  };
}

TEST(GatewayErrors, EveryBadInputHasItsIdentifier) {
  // Checked before anything was made: no array, no output.
  sorvenat::testing::expect_every_call_refused(SORVENAT_MODULE_PATH, bad_calls());
}

// On 32-bit systems an n-by-n Q of n above 23170 is not addressable: the
// gateway refuses it up front, as sorvenat_eig and sorvenat_update do (one
// check for all), rather than leaving it to the host to fail the array.
TEST(GatewayErrors, VectorsBeyondTheAddressSpaceRefusedUpFront) {
  if (sizeof(void*) > 4) GTEST_SKIP() << "every n up to 46340 is addressable here";
  const CallResult two = call_module(2, large_problem(23171));
  EXPECT_TRUE(two.raised);
  EXPECT_EQ(two.identifier, "sorvenat:orderTooLarge");
  EXPECT_EQ(two.arrays_created, 0);
}

// Eigenvectors need n*n elements counted in 32 bits; eigenvalues alone do
// not, so one output and none go past the check. There the last of the six
// creations fails, which stops the call before the solver runs: every array
// made until then has at most n elements.
TEST(GatewayErrors, VectorsRefusedBeyondOrder46340) {
  const std::vector<ArrayValue> inputs = large_problem(46341);
  const CallResult two = call_module(2, inputs);
  EXPECT_TRUE(two.raised);
  EXPECT_EQ(two.identifier, "sorvenat:orderTooLarge");
  EXPECT_EQ(two.arrays_created, 0);
  for (const int nlhs : {0, 1}) {
    SCOPED_TRACE(nlhs);
    const CallResult r = call_module(nlhs, inputs, {.fail_creation = 6, .entry_control = {}});
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.identifier, "sorvenat:arrayCreationFailed") << r.message;
    EXPECT_EQ(r.created_shapes, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                    {1, 1}, {1, 1}, {46341, 1}, {46341, 1}, {46341, 1}}));
  }
}

TEST(GatewayErrors, MessageSaysWhatIsWrongAndExpected) {
  const CallResult r = call_module(1, problem({0.0, 2.0, 1.0}, {0.5, 0.5, 0.5}, 1.0));
  ASSERT_TRUE(r.raised);
  EXPECT_EQ(r.error_text(),
            "sorvenat:dNotAscending: d(3) = 1 is not greater than d(2) = 2; expected d strictly "
            "ascending.");
}

// NaN or Inf past the n elements used is not looked at.
TEST(GatewayErrors, ElementsBeyondThoseUsedAreIgnored) {
  const CallResult r =
      call_module(1, {ArrayValue::column({0.0, 1.0}), ArrayValue::column({0.5, 0.5, kNaN}),
                      ArrayValue::row({2.0, kInf})});
  EXPECT_FALSE(r.raised) << r.error_text();
}

}  // namespace
}  // namespace sorvenat::test
