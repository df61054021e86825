// Valid data that the solver cannot carry in double precision as they are
// (poles a subnormal gap apart, with weights that are not negligible) give
// NaN or infinite results inside the module on the first attempt; the second
// folds the close poles together and answers, with every output assigned.
// (Their accuracy is measured in scales_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/loader.h"
#include "tests/support/module_calls.h"

namespace sorvenat::reliability {
namespace {

using sorvenat::testing::call_module_file;
using sorvenat::testing::column_inputs;

struct RangeCase {
  const char* name;
  std::vector<double> d, z;
  double rho;
};

class CloseOrExtreme : public ::testing::TestWithParam<RangeCase> {};

void PrintTo(const RangeCase& c, std::ostream* os) {
  *os << c.name;
}

TEST_P(CloseOrExtreme, Answered) {
  const RangeCase& c = GetParam();
  for (int nlhs : {0, 1, 2}) {
    SCOPED_TRACE(nlhs);
    const host::CallResult result =
        call_module_file(SORVENAT_MODULE_PATH, nlhs, column_inputs(c.d, c.z, c.rho));
    ASSERT_FALSE(result.raised) << result.error_text();
    ASSERT_TRUE(result.outputs[0].has_value());
    const std::vector<double>& lambda = result.outputs[0]->real;
    for (std::size_t i = 0; i < c.d.size(); ++i) {
      EXPECT_LE(c.d[i], lambda[i]);
      if (i + 1 < c.d.size()) {
        EXPECT_LE(lambda[i], c.d[i + 1]);
      }
    }
    EXPECT_EQ(result.outputs.size() >= 2 && result.outputs[1].has_value(), nlhs == 2);
  }
}

// The distances to a root between two poles 1e-320 apart are subnormal, and
// the squares of the weights over them overflow at any scaling of the
// matrix: only folding the two poles answers.
INSTANTIATE_TEST_SUITE_P(
    Scales, CloseOrExtreme,
    ::testing::Values(RangeCase{"subnormal_gap", {0, 1e-320, 1}, {0.5, 0.5, 0.5}, 1.0},
                      RangeCase{
                          "subnormal_gap_graded", {-1, 0, 1e-318, 1}, {0.5, 0.5, 0.5, 0.5}, 1e-3}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(CloseOrExtreme, ModerateScalesStillAnswered) {
  // The edges of the families: rho 1e-20 and 1e20, weights of 1e-150.
  for (double rho : {1e-20, 1e20}) {
    const host::CallResult result = call_module_file(
        SORVENAT_MODULE_PATH, 2, column_inputs({0, 1, 2, 3}, {0.5, 0.5, 0.5, 0.5}, rho));
    EXPECT_FALSE(result.raised) << rho << ": " << result.error_text();
  }
  const host::CallResult result = call_module_file(
      SORVENAT_MODULE_PATH, 1,
      column_inputs({0.0, 0.005, 0.01}, {0.3 / std::sqrt(3.0), 1e-150, 0.3 / std::sqrt(3.0)}, 1.0));
  EXPECT_FALSE(result.raised) << result.error_text();
}

}  // namespace
}  // namespace sorvenat::reliability
