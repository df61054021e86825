// Calls with sound inputs: what comes back for each number of outputs, and
// which arrays the module makes on the way.
#include <gtest/gtest.h>

#include <utility>

#include "tests/gateway/module_fixture.h"

namespace sorvenat::test {
namespace {

using Shapes = std::vector<std::pair<std::int32_t, std::int32_t>>;

const std::vector<double> kD = {-1.5, -0.25, 0.5, 0.75, 2.0};
const std::vector<double> kZ = {0.25, -0.5, 0.125, 0.375, -0.5};
constexpr double kRho = 0.75;

TEST(GatewayCalls, OrderOneGivesClosedForm) {
  const CallResult r = call_module(2, problem({1.0}, {0.5}, 2.0));
  ASSERT_FALSE(r.raised) << r.error_text();
  ASSERT_TRUE(r.outputs[0] && r.outputs[1]);
  EXPECT_EQ(r.outputs[0]->real, std::vector<double>{(2.0 * 0.5) * 0.5 + 1.0});
  EXPECT_EQ(r.outputs[1]->real, std::vector<double>{1.0});
}

// nlhs = 1, and nlhs = 0 alike (only lambda can become ans): eigenvalues
// only, nothing larger than n elements, Q made 1-by-1 and not returned.
TEST(GatewayCalls, OneOrNoOutputComputesEigenvaluesOnly) {
  const std::vector<std::uint64_t> lambda = bits(call_driver(false, kD, kZ, kRho).lambda);
  for (const int nlhs : {1, 0}) {
    SCOPED_TRACE(nlhs);
    const CallResult r = call_module(nlhs, problem(kD, kZ, kRho));
    ASSERT_FALSE(r.raised) << r.error_text();
    ASSERT_EQ(r.outputs.size(), 1u);
    ASSERT_TRUE(r.outputs[0]);
    EXPECT_EQ(r.outputs[0]->rows, 5);
    EXPECT_EQ(r.outputs[0]->cols, 1);
    EXPECT_EQ(bits(r.outputs[0]->real), lambda);
    EXPECT_EQ(r.created_shapes, (Shapes{{1, 1}, {1, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}}));
  }
}

// nlhs = 2 computes the vectors: the workspace is (n*n)-by-1 and Q n-by-n.
TEST(GatewayCalls, TwoOutputsComputeVectors) {
  const DirectResult direct = call_driver(true, kD, kZ, kRho);
  const CallResult r = call_module(2, problem(kD, kZ, kRho));
  ASSERT_FALSE(r.raised) << r.error_text();
  ASSERT_EQ(r.outputs.size(), 2u);
  ASSERT_TRUE(r.outputs[0] && r.outputs[1]);
  EXPECT_EQ(bits(r.outputs[0]->real), bits(direct.lambda));
  EXPECT_EQ(r.outputs[1]->rows, 5);
  EXPECT_EQ(r.outputs[1]->cols, 5);
  EXPECT_EQ(bits(r.outputs[1]->real), bits(direct.q));
  EXPECT_EQ(r.created_shapes, (Shapes{{1, 1}, {5, 1}, {5, 1}, {5, 1}, {5, 5}, {25, 1}}));
}

// Any empty d is order 0: lambda 0-by-1, Q 0-by-0, nothing computed.
TEST(GatewayCalls, EmptyDGivesEmptyOutputs) {
  for (const auto& [rows, cols] : Shapes{{0, 0}, {0, 1}, {1, 0}, {0, 3}, {4, 0}}) {
    SCOPED_TRACE(::testing::Message() << "d is " << rows << "-by-" << cols);
    const CallResult r = call_module(2, {ArrayValue::matrix(rows, cols, {}),
                                         ArrayValue::matrix(0, 0, {}), ArrayValue::scalar(1.0)});
    ASSERT_FALSE(r.raised) << r.error_text();
    ASSERT_TRUE(r.outputs[0] && r.outputs[1]);
    EXPECT_EQ(r.outputs[0]->rows, 0);
    EXPECT_EQ(r.outputs[0]->cols, 1);
    EXPECT_EQ(r.outputs[1]->rows, 0);
    EXPECT_EQ(r.outputs[1]->cols, 0);
  }
}

// The driver overwrites its copy of z for n >= 3 with vectors; the caller's
// arrays must not change, whatever their shape (the host compares every
// byte; a changed input is a fault that fails the call).
TEST(GatewayCalls, CallerArraysUnchanged) {
  const std::vector<ArrayValue> inputs = {
      ArrayValue::column(kD),
      ArrayValue::matrix(2, 3, {0.25, -0.5, 0.125, 0.375, -0.5, 7.0}),  // z longer than n
      ArrayValue::row({kRho, -3.0})};                                   // rho with extras
  const CallResult r = call_module(2, inputs);
  ASSERT_FALSE(r.raised) << r.error_text();
  ASSERT_EQ(r.inputs_after.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(bits(r.inputs_after[k].real), bits(inputs[k].real));
  // Only the first n elements of z and the first of rho take part.
  const DirectResult direct = call_driver(true, kD, kZ, kRho);
  EXPECT_EQ(bits(r.outputs[0]->real), bits(direct.lambda));
  EXPECT_EQ(bits(r.outputs[1]->real), bits(direct.q));
}

// For n = 1 a zero weight leaves d_1 as the eigenvalue, which is right.
TEST(GatewayCalls, OrderOneAcceptsZeroWeight) {
  const CallResult r = call_module(2, problem({3.0}, {0.0}, 2.0));
  ASSERT_FALSE(r.raised) << r.error_text();
  EXPECT_EQ(r.outputs[0]->real, std::vector<double>{3.0});
  EXPECT_EQ(r.outputs[1]->real, std::vector<double>{1.0});
}

}  // namespace
}  // namespace sorvenat::test
