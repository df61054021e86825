// Calls with sound inputs: what comes back for each number of outputs.
#include <gtest/gtest.h>

#include "module_fixture.h"

namespace sorvenat::test {
namespace {

TEST(GatewayCalls, OrderOneGivesClosedForm) {
  const CallResult r =
      call_module(2, {ArrayValue::scalar(1.0), ArrayValue::scalar(0.5), ArrayValue::scalar(2.0)});
  ASSERT_FALSE(r.raised) << r.error_text();
  ASSERT_TRUE(r.outputs[0] && r.outputs[1]);
  EXPECT_EQ(r.outputs[0]->real, std::vector<double>{(2.0 * 0.5) * 0.5 + 1.0});
  EXPECT_EQ(r.outputs[1]->real, std::vector<double>{1.0});
}

}  // namespace
}  // namespace sorvenat::test
