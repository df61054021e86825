// Every bad input raises its sorvenat:* identifier before any array is
// made: no output, no array left behind, the inputs as they were.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "host/host_arrays.h"
#include "tests/gateway_eig/eig_fixture.h"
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

ArrayValue text(const std::string& characters) {
  return char_row(characters);
}
ArrayValue transposed(ArrayValue value) {
  std::swap(value.rows, value.cols);
  return value;
}

std::vector<BadCall> bad_calls() {
  const ArrayValue d = ArrayValue::column({2.0, 1.0, 1.0});
  const ArrayValue z = ArrayValue::column({0.5, 0.0, 0.5});
  const ArrayValue rho = ArrayValue::scalar(-1.0);
  const ArrayValue d_pages = ArrayValue::matrix(3, 2, {2.0, 1.0, 1.0, 0.0, 1.0, 2.0});
  const ArrayValue z_pages = ArrayValue::matrix(3, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
  return {
      {"no inputs", 1, {}, "sorvenat:notEnoughInputs", "Three inputs are needed"},
      {"two inputs", 2, {d, z}, "sorvenat:notEnoughInputs", "got 2"},
      {"five inputs", 1, {d, z, rho, text("accurate"), rho}, "sorvenat:tooManyInputs", "got 5"},
      {"option a double", 1, {d, z, rho, rho}, "sorvenat:badOption", "not a character row"},
      {"option misspelt", 2, {d, z, rho, text("acurate")}, "sorvenat:badOption", "'acurate'"},
      {"option in capitals misspelt",
       1,
       {d, z, rho, text("ACURATE")},
       "sorvenat:badOption",
       "'ACURATE'"},
      {"option longer", 1, {d, z, rho, text("accurately")}, "sorvenat:badOption", "'accurately'"},
      {"option empty", 1, {d, z, rho, text("")}, "sorvenat:badOption", "''"},
      {"option a column",
       1,
       {d, z, rho, transposed(text("accurate"))},
       "sorvenat:badOption",
       "not a character row"},
      {"option a char matrix",
       1,
       {d, z, rho,
        of_class(ArrayValue::matrix(2, 8, std::vector<double>(16, 'a')), ArrayClass::kChar)},
       "sorvenat:badOption",
       "not a character row"},
      {"option beyond ASCII",
       1,
       {d, z, rho,
        of_class(ArrayValue::row({'a', 'c', 'c', 'u', 'r', 'a', 't', 0xe9}), ArrayClass::kChar)},
       "sorvenat:badOption",
       "'accurat?'"},
      {"option before a bad d",
       1,
       {of_class(d, ArrayClass::kSingle), z, rho, text("exact")},
       "sorvenat:badOption",
       "'exact'"},
      {"bad d with the option",
       1,
       {of_class(d, ArrayClass::kSingle), z, rho, text("accurate")},
       "sorvenat:notRealFullDouble",
       "Input 1 (d)"},
      {"three outputs", 3, {d, z, rho}, "sorvenat:tooManyOutputs", "3 were requested"},
      {"d single",
       1,
       {of_class(d, ArrayClass::kSingle), z, rho},
       "sorvenat:notRealFullDouble",
       "Input 1 (d) is not of class double"},
      {"z logical",
       1,
       {d, of_class(z, ArrayClass::kLogical), rho},
       "sorvenat:notRealFullDouble",
       "Input 2 (z)"},
      {"rho char",
       1,
       {d, z, of_class(rho, ArrayClass::kChar)},
       "sorvenat:notRealFullDouble",
       "Input 3 (rho)"},
      {"rho complex (z alone may be)",
       2,
       {d, complex_of(z), complex_of(rho)},
       "sorvenat:notRealFullDouble",
       "Input 3 (rho) is complex"},
      {"d sparse", 1, {sparse_of(d), z, rho}, "sorvenat:notRealFullDouble", "sparse"},
      {"d 3-D",
       1,
       {ArrayValue::pages(3, 1, 2, {1, 2, 3, 4, 5, 6}), z, rho},
       "sorvenat:tooManyDimensions",
       "3 dimensions"},
      {"z short",
       1,
       {d, ArrayValue::column({0.5, 0.5}), rho},
       "sorvenat:sizeMismatch",
       "z is 2-by-1"},
      {"z long",
       1,
       {d, ArrayValue::row({0.5, 0.5, 0.5, 0.5}), rho},
       "sorvenat:sizeMismatch",
       "n = 3"},
      {"z a matrix for a vector d",
       1,
       {ArrayValue::column({1, 2, 3, 4}), ArrayValue::matrix(2, 2, {1, 2, 3, 4}), rho},
       "sorvenat:sizeMismatch",
       "z is 2-by-2"},
      {"z empty",
       2,
       {d, ArrayValue::matrix(0, 0, {}), rho},
       "sorvenat:sizeMismatch",
       "z is 0-by-0"},
      {"pages of z transposed",
       1,
       {d_pages, ArrayValue::matrix(2, 3, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}), rho},
       "sorvenat:sizeMismatch",
       "expected the size of d, 3-by-2"},
      {"pages with a vector z", 1, {d_pages, z, rho}, "sorvenat:sizeMismatch", "3-by-2"},
      {"rho empty", 1, {d, z, ArrayValue::matrix(1, 0, {})}, "sorvenat:rhoEmpty", "rho is empty"},
      {"rho a vector",
       1,
       {d, z, ArrayValue::row({1.0, 2.0})},
       "sorvenat:rhoSizeMismatch",
       "expected a scalar"},
      {"rho for the wrong number of pages",
       2,
       {d_pages, z_pages, ArrayValue::row({1.0, 2.0, 3.0})},
       "sorvenat:rhoSizeMismatch",
       "p = 2"},
      {"rho a matrix of p elements",
       1,
       {ArrayValue::matrix(3, 4, std::vector<double>(12, 1.0)),
        ArrayValue::matrix(3, 4, std::vector<double>(12, 0.5)),
        ArrayValue::matrix(2, 2, {1, 2, 3, 4})},
       "sorvenat:rhoSizeMismatch",
       "rho is 2-by-2"},
      {"d NaN",
       1,
       {ArrayValue::column({2.0, kNaN, 1.0}), z, rho},
       "sorvenat:notFinite",
       "d(2) is NaN"},
      {"z Inf",
       2,
       {d, ArrayValue::column({0.5, 0.0, -kInf}), rho},
       "sorvenat:notFinite",
       "z(3) is Inf"},
      {"rho NaN", 1, {d, z, ArrayValue::scalar(kNaN)}, "sorvenat:notFinite", "rho(1) is NaN"},
      {"NaN in the second page",
       1,
       {ArrayValue::matrix(3, 2, {2.0, 1.0, 1.0, 0.0, kNaN, 2.0}), z_pages, rho},
       "sorvenat:notFinite",
       "d(5) is NaN"},
      {"rank-one term overflows, rho < 0",
       1,
       {d, ArrayValue::column({1e200, 0.0, 1e200}), rho},
       "sorvenat:rankOneOverflow",
       "overflows"},
      {"rank-one term of the second page overflows",
       2,
       {d_pages, ArrayValue::matrix(3, 2, {0.5, 0.5, 0.5, 1e160, 0.0, 0.0}),
        ArrayValue::row({1.0, 1e10})},
       "sorvenat:rankOneOverflow",
       "(column 2)"},
  };
}

TEST(EigErrors, EachBadInputHasItsIdentifier) {
  sorvenat::testing::expect_every_call_refused(SORVENAT_EIG_MODULE_PATH, bad_calls());
}

// Eigenvectors beyond the 32-bit element count of an n-by-n array are
// refused before anything is made; eigenvalues of that order are not.
TEST(EigErrors, OrderTooLargeForVectors) {
  const int n = 46341;
  std::vector<double> d(n), z(n, 0.0);
  for (int j = 0; j < n; ++j) d[static_cast<std::size_t>(j)] = n - j;
  z[0] = 1.0;
  const CallResult r = call_eig(2, eig_problem(d, z, 1.0));
  ASSERT_TRUE(r.raised);
  EXPECT_EQ(r.identifier, "sorvenat:orderTooLarge");
  EXPECT_EQ(r.arrays_created, 0);
}

// An array the host cannot make is reported under its name, with nothing
// handed back.
TEST(EigErrors, CreationFailuresAreReported) {
  const std::vector<ArrayValue> inputs = {ArrayValue::matrix(3, 2, {2, 1, 1, 0, 1, 2}),
                                          ArrayValue::matrix(3, 2, {.5, .5, .5, .5, .5, .5}),
                                          ArrayValue::scalar(1.0)};
  sorvenat::testing::expect_creation_failures_reported(
      SORVENAT_EIG_MODULE_PATH, 2, inputs,
      {{1, "output lambda (3-by-2"}, {2, "eigenvector array Q (3-by-3-by-2"}});
}

}  // namespace
}  // namespace sorvenat::test
