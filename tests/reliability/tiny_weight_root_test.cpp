// A tiny weight on the origin pole of an interior root whose root lies far
// from that pole: the first estimate lands about 1e-300 from the pole, and
// the three-pole step, which scales its poles up for the pole's sake,
// overflows on its way to the distant zero. The iteration must recover and
// return the right root, not a NaN.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/reliability/direct_solver.h"

namespace sorvenat::reliability {
namespace {

TEST(TinyWeightRoot, InteriorRootFarFromItsTinyWeightedPole) {
  const double big = 0.3 / std::sqrt(3.0);
  for (double tiny : {1e-150, 1e-140, 1e-130}) {
    SCOPED_TRACE(tiny);
    const SecularProblem problem{{0.0, 0.005, 0.01}, {big, tiny, big}, 1.0};
    const SecularReference reference(problem);
    const Decomposition result = solve_with_driver(problem, true);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(std::isfinite(result.lambda[i])) << "root " << i;
      EXPECT_LE(reference.error_of(i, result.lambda[i]), 32 * 0x1p-53 * (0.01 + 1.0))
          << "root " << i;
    }
    for (double q : result.q) EXPECT_TRUE(std::isfinite(q));
  }
}

}  // namespace
}  // namespace sorvenat::reliability
