// Every bad input to sorvenat_update raises its sorvenat:* identifier
// before any array is made: no output, no array left behind, the inputs as
// they were.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "host/host_arrays.h"
#include "host/loader.h"
#include "tests/support/module_calls.h"

namespace sorvenat::test {
namespace {

using host::ArrayClass;
using host::ArrayValue;
using host::CallResult;

// Placed in single entries of otherwise valid arrays, so the refusal can come only from the scan
// for non-finite values and the message can be checked for the exact position.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

CallResult call_update(int nlhs, const std::vector<ArrayValue>& inputs,
                       const host::CallOptions& options = {}) {
  return sorvenat::testing::call_module_file(SORVENAT_UPDATE_MODULE_PATH, nlhs, inputs, options);
}

using sorvenat::testing::BadCall;

// Takes its array by value, so the valid arrays shared by the table stay as they are. Shape and
// real data are kept and only the class and the two flags change, which rules out a size or value
// error as the cause of the refusal.
ArrayValue changed(ArrayValue value, ArrayClass array_class, bool complex, bool sparse) {
  value.array_class = array_class;
  value.is_complex = complex;
  // One zero per real element: the input must be refused for being complex even though no
  // imaginary part is nonzero.
  if (complex) value.imag.assign(value.real.size(), 0.0);
  value.is_sparse = sparse;
  return value;
}

// Each row holds a label, nlhs, the inputs, the identifier and a piece of the message. The base
// problem has n = 2 and k = 2.
std::vector<BadCall> bad_calls() {
  const ArrayValue l = ArrayValue::column({1.0, 2.0});
  const ArrayValue u = ArrayValue::matrix(2, 2, {1.0, 0.0, 0.0, 1.0});
  const ArrayValue v = ArrayValue::matrix(2, 2, {1.0, 0.5, 0.0, 1.0});
  const ArrayValue rho = ArrayValue::scalar(1.0);
  // Starts from a fresh valid set at each call, so changes never add up. The index counts from 0
  // while the messages count from 1: with(2, ...) is reported as "Input 3 (V)".
  const auto with = [&](int input, ArrayValue value) {
    std::vector<ArrayValue> inputs = {l, u, v, rho};
    inputs[static_cast<std::size_t>(input)] = std::move(value);
    return inputs;
  };
  // Matrix data run down the columns, so the third value of U0 is entry (1,2); -Inf there is still
  // reported as "is Inf". In the last row every entry is finite, but the second column of V has
  // squared norm 1e400 + 1e400, beyond the double range of about 1.8e308, while the first gives
  // only 1.25.
  return {
      {"three inputs", 1, {l, u, v}, "sorvenat:notEnoughInputs", "Four inputs are needed"},
      {"five inputs", 1, {l, u, v, rho, rho}, "sorvenat:tooManyInputs", "got 5"},
      {"three outputs", 3, {l, u, v, rho}, "sorvenat:tooManyOutputs", "3 were requested"},
      {"lambda0 single", 1, with(0, changed(l, ArrayClass::kSingle, false, false)),
       "sorvenat:notRealFullDouble", "Input 1 (lambda0) is not of class double"},
      {"U0 complex", 2, with(1, changed(u, ArrayClass::kDouble, true, false)),
       "sorvenat:notRealFullDouble", "Input 2 (U0) is complex"},
      {"V sparse", 1, with(2, changed(v, ArrayClass::kDouble, false, true)),
       "sorvenat:notRealFullDouble", "Input 3 (V) is sparse"},
      {"rho logical", 1, with(3, changed(rho, ArrayClass::kLogical, false, false)),
       "sorvenat:notRealFullDouble", "Input 4 (rho)"},
      {"V 3-D", 1, with(2, ArrayValue::pages(2, 1, 2, {1, 2, 3, 4})), "sorvenat:tooManyDimensions",
       "Input 3 (V) has 3 dimensions"},
      {"lambda0 a matrix", 1, with(0, u), "sorvenat:lambda0NotVector", "lambda0 is 2-by-2"},
      {"U0 not square", 2, with(1, ArrayValue::matrix(2, 1, {1.0, 0.0})), "sorvenat:sizeMismatch",
       "U0 is 2-by-1"},
      {"U0 of another order", 1, with(1, ArrayValue::scalar(1.0)), "sorvenat:sizeMismatch",
       "expected n-by-n = 2-by-2"},
      {"V transposed", 1, with(2, ArrayValue::row({1.0, 0.5})), "sorvenat:sizeMismatch",
       "V is 1-by-2"},
      {"V empty for n = 2", 1, with(2, ArrayValue::matrix(0, 0, {})), "sorvenat:sizeMismatch",
       "V is 0-by-0"},
      {"rho empty", 1, with(3, ArrayValue::matrix(0, 0, {})), "sorvenat:rhoEmpty", "rho is empty"},
      {"rho of three terms", 1, with(3, ArrayValue::row({1.0, 2.0, 3.0})),
       "sorvenat:rhoSizeMismatch", "k = 2"},
      {"rho a matrix", 1, with(3, ArrayValue::matrix(2, 2, {1, 2, 3, 4})),
       "sorvenat:rhoSizeMismatch", "rho is 2-by-2"},
      {"lambda0 NaN", 1, with(0, ArrayValue::column({1.0, kNaN})), "sorvenat:notFinite",
       "lambda0(2) is NaN"},
      {"U0 Inf", 2, with(1, ArrayValue::matrix(2, 2, {1.0, 0.0, -kInf, 1.0})), "sorvenat:notFinite",
       "U0(1,2) is Inf"},
      {"V NaN", 1, with(2, ArrayValue::matrix(2, 2, {1.0, 0.5, 0.0, kNaN})), "sorvenat:notFinite",
       "V(2,2) is NaN"},
      {"rho Inf", 1, with(3, ArrayValue::row({1.0, kInf})), "sorvenat:notFinite", "rho(2) is Inf"},
      {"second term overflows",
       2,
       {l, u, ArrayValue::matrix(2, 2, {1.0, 0.5, 1e200, 1e200}), ArrayValue::row({1.0, -1.0})},
       "sorvenat:rankOneOverflow",
       "rho(2)*norm(V(:,2))^2 overflows"},
  };
}

using sorvenat::testing::bits;

TEST(UpdateErrors, EachBadInputHasItsIdentifier) {
  sorvenat::testing::expect_every_call_refused(SORVENAT_UPDATE_MODULE_PATH, bad_calls());
}

// Eigenvalues that leave the double range after a term are an error, with
// the term named, and nothing is handed back.
TEST(UpdateErrors, OverflowAfterATermIsOutOfRange) {
  // With U0 the identity, term 1 adds 1 to 1e308, which rounds back to 1e308. Term 2 has
  // rho*norm^2 = 1e308, finite by itself, but the sum 2e308 is not. Checks on the single inputs
  // and terms therefore pass, and the error shows only once the terms are applied.
  const CallResult r = call_update(
      2, {ArrayValue::column({1e308, 1.0}), ArrayValue::matrix(2, 2, {1.0, 0.0, 0.0, 1.0}),
          ArrayValue::matrix(2, 2, {1.0, 0.0, 1e154, 0.0}), ArrayValue::row({1.0, 1.0})});
  ASSERT_TRUE(r.raised);
  EXPECT_EQ(r.identifier, "sorvenat:outOfRange");
  EXPECT_NE(r.message.find("Term 2"), std::string::npos) << r.message;
  // Both requested outputs must stay unset, although the first term had already been worked out.
  for (const auto& output : r.outputs) EXPECT_FALSE(output);
}

TEST(UpdateErrors, CreationFailuresAreReported) {
  // A valid problem with one term, so a failed creation is the only reason for an error. Two
  // outputs are requested because U is made only then.
  const std::vector<ArrayValue> inputs = {
      ArrayValue::column({1.0, 2.0}), ArrayValue::matrix(2, 2, {1.0, 0.0, 0.0, 1.0}),
      ArrayValue::matrix(2, 1, {1.0, 1.0}), ArrayValue::scalar(1.0)};
  // The pairs tie the number of the failing creation to the text expected: lambda is made first,
  // then U. The open parenthesis lets the message go on after the shape.
  sorvenat::testing::expect_creation_failures_reported(
      SORVENAT_UPDATE_MODULE_PATH, 2, inputs,
      {{1, "output lambda (2-by-1"}, {2, "eigenvector array U (2-by-2"}});
}

}  // namespace
}  // namespace sorvenat::test
