// Valid data that the solver cannot carry in double precision even after
// rescaling (poles a subnormal gap apart, with weights that are not
// negligible) give NaN or infinite results inside the module; the gateway
// reports them as sorvenat:outOfRange instead of returning them, and assigns
// no output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "loader.h"

namespace sorvenat::reliability {
namespace {

host::Module& module() {
  return host::module_kept_open(SORVENAT_MODULE_PATH);
}

struct RangeCase {
  const char* name;
  std::vector<double> d, z;
  double rho;
};

class OutOfRange : public ::testing::TestWithParam<RangeCase> {};

void PrintTo(const RangeCase& c, std::ostream* os) {
  *os << c.name;
}

TEST_P(OutOfRange, RaisedNotReturned) {
  const RangeCase& c = GetParam();
  for (int nlhs : {0, 1, 2}) {
    SCOPED_TRACE(nlhs);
    const host::CallResult result =
        module().call(nlhs, {host::ArrayValue::column(c.d), host::ArrayValue::column(c.z),
                             host::ArrayValue::scalar(c.rho)});
    for (const auto& fault : result.faults) ADD_FAILURE() << "host fault: " << fault;
    ASSERT_TRUE(result.raised);
    EXPECT_EQ(result.identifier, "sorvenat:outOfRange") << result.message;
    for (const auto& output : result.outputs) EXPECT_FALSE(output.has_value());
  }
}

// The distances to a root between two poles 1e-320 apart are subnormal, and
// the squares of the weights over them overflow at any scaling of the
// matrix.
INSTANTIATE_TEST_SUITE_P(
    Scales, OutOfRange,
    ::testing::Values(RangeCase{"subnormal_gap", {0, 1e-320, 1}, {0.5, 0.5, 0.5}, 1.0},
                      RangeCase{
                          "subnormal_gap_graded", {-1, 0, 1e-318, 1}, {0.5, 0.5, 0.5, 0.5}, 1e-3}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(OutOfRange, ModerateScalesStillAnswered) {
  // The edges of the families: rho 1e-20 and 1e20, weights of 1e-150.
  for (double rho : {1e-20, 1e20}) {
    const host::CallResult result = module().call(
        2, {host::ArrayValue::column({0, 1, 2, 3}), host::ArrayValue::column({0.5, 0.5, 0.5, 0.5}),
            host::ArrayValue::scalar(rho)});
    EXPECT_FALSE(result.raised) << rho << ": " << result.error_text();
  }
  const host::CallResult result = module().call(
      1, {host::ArrayValue::column({0.0, 0.005, 0.01}),
          host::ArrayValue::column({0.3 / std::sqrt(3.0), 1e-150, 0.3 / std::sqrt(3.0)}),
          host::ArrayValue::scalar(1.0)});
  EXPECT_FALSE(result.raised) << result.error_text();
}

}  // namespace
}  // namespace sorvenat::reliability
