// The caller's floating-point modes (rounding direction, and on x86
// flush-to-zero and denormals-are-zero) govern every thread of a call: a
// caller that sets them gets the same bits from 1 thread as from many.
// Threads do not inherit the modes everywhere (on Windows a new thread
// starts from the default ones), so the workers must be given them.
#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "driver/execution_plan.h"
#include "driver/parallel_for.h"
#include "tests/paths/floating_point_modes.h"
#include "tests/paths/same_bits.h"
#include "tests/support/problems.h"

namespace sorvenat::testing {
namespace {

std::vector<FloatingPointModes> caller_modes() {
  std::vector<FloatingPointModes> out = {{FE_TOWARDZERO, false}, {FE_UPWARD, false}};
  if (kCanFlush) {
    out.push_back({FE_TONEAREST, true});
    out.push_back({FE_TOWARDZERO, true});
  }
  return out;
}

std::string describe(const FloatingPointModes& m) {
  std::string text = m.rounding == FE_TOWARDZERO ? "toward zero"
                     : m.rounding == FE_UPWARD   ? "upward"
                                                 : "to nearest";
  return m.flush ? text + ", flush to zero, denormals are zero" : text;
}

TEST(FloatingPointModes, EveryTaskRunsUnderTheCallersModes) {
  for (const FloatingPointModes& m : caller_modes()) {
    SCOPED_TRACE(describe(m));
    const ScopedModes scoped(m);
    const unsigned caller = observed_modes();
    std::vector<unsigned> seen(8, ~0u);
    parallel_for(8, [&seen](int t) { seen[t] = observed_modes(); });
    for (int t = 0; t < 8; ++t) EXPECT_EQ(seen[t], caller) << "task " << t;
  }
}

// Every ninth weight tiny enough that the running products of the
// eigenvector formula pass through the subnormal range: flushing them
// changes z-hat and the eigenvectors, and any other rounding changes nearly
// every result.
Problem problem_that_sees_the_modes() {
  Problem p = random_problem(700, PoleLayout::kSpread, WeightLayout::kUniform, 1.1, 2024);
  for (std::size_t j = 0; j < p.z.size(); j += 9) p.z[j] *= 1e-150;
  return p;
}

bool same_decomposition(const Decomposition& a, const Decomposition& b) {
  return same_bits(a.lambda, b.lambda) && same_bits(a.q, b.q) && same_bits(a.z_after, b.z_after);
}

TEST(FloatingPointModes, ThreadsGiveTheBitsOfOneThread) {
  const Problem p = problem_that_sees_the_modes();
  for (bool vectors : {false, true}) {
    const Decomposition nearest = solve_with({1, SimdLevel::kScalar}, p, vectors);
    for (const FloatingPointModes& m : caller_modes()) {
      SCOPED_TRACE(describe(m) + (vectors ? ", with vectors" : ", values only"));
      const ScopedModes scoped(m);
      for (SimdLevel level : {SimdLevel::kScalar, widest_simd_level()}) {
        const Decomposition one = solve_with({1, level}, p, vectors);
        const Decomposition many = solve_with({15, level}, p, vectors);
        EXPECT_TRUE(same_bits(one.lambda, many.lambda));
        EXPECT_TRUE(same_bits(one.q, many.q));
        EXPECT_TRUE(same_bits(one.z_after, many.z_after));
        // The modes do reach the results, so the comparison above means
        // something.
        if (vectors) {
          EXPECT_FALSE(same_decomposition(nearest, one));
        }
      }
    }
  }
}

}  // namespace
}  // namespace sorvenat::testing
