// The module called in whatever floating-point environment the caller set
// (exceptions unmasked, directed rounding, FTZ and DAZ): the bits of a call
// in the default environment, and the caller's MXCSR as it was, also when
// the call raises an error.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/gateway/module_fixture.h"

namespace sorvenat::test {
namespace {

constexpr unsigned kDefault = 0x1F80u;

// A problem with subnormal poles (read as zeros under DAZ) of an order that
// uses threads.
std::vector<ArrayValue> threaded_problem() {
  const int n = 600;
  std::vector<double> d(n), z(n);
  for (int j = 0; j < n; ++j) {
    d[j] = j < 3 ? (j + 1) * 1e-310 : 0.01 * j;
    z[j] = 0.5 + 0.25 * std::cos(3.0 * j);
  }
  return problem(d, z, 0.75);
}

CallResult call_under(unsigned control, int nlhs, const std::vector<ArrayValue>& inputs) {
  CallResult r = call_module(nlhs, inputs, {.entry_control = control});
  EXPECT_EQ(r.entry_control_after, control) << "the caller's MXCSR changed";
  return r;
}

TEST(GatewayFloatingPoint, EveryModeGivesTheDefaultBitsAndKeepsTheCallers) {
  const std::vector<ArrayValue> inputs = threaded_problem();
  const CallResult reference = call_module(2, inputs);
  ASSERT_FALSE(reference.raised) << reference.message;
  const unsigned modes[] = {0x0000u, kDefault | 0x4000u, kDefault | 0x2000u, kDefault | 0x6000u,
                            kDefault | 0x8040u};
  for (const unsigned mode : modes) {
    SCOPED_TRACE(mode);
    const CallResult r = call_under(mode, 2, inputs);
    ASSERT_FALSE(r.raised) << r.message;
    EXPECT_EQ(bits(r.outputs[0]->real), bits(reference.outputs[0]->real));
    EXPECT_EQ(bits(r.outputs[1]->real), bits(reference.outputs[1]->real));
  }
  // An error leaves the call with the caller's environment back.
  const CallResult refused =
      call_under(kDefault | 0x6000u, 1, problem({1.0, 0.0}, {1.0, 1.0}, 1.0));
  EXPECT_TRUE(refused.raised);
}

}  // namespace
}  // namespace sorvenat::test
