// Every way of running eigen_update (threads, instruction sets) gives the
// bits of the plain serial sweep, on problems large enough for every thread
// and every lane to take part, and on the small orders where the groups of
// roots are ragged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "execution_plan.h"
#include "problems.h"
#include "same_bits.h"
#include "solve_with.h"

namespace sorvenat::testing {
namespace {

std::vector<Problem> problems() {
  std::vector<Problem> out;
  std::uint64_t seed = 101;
  for (int n : {3, 4, 5, 9, 10, 17, 33, 100, 301, 1000}) {
    out.push_back(random_problem(n, PoleLayout::kSpread, WeightLayout::kUniform, 1.0, seed++));
    out.push_back(random_problem(n, PoleLayout::kClustered, WeightLayout::kTiny, 0.7, seed++));
  }
  out.push_back(random_problem(1500, PoleLayout::kClustered, WeightLayout::kUniform, 1.3, seed++));
  return out;
}

void expect_same_as_serial(const ExecutionPlan& plan) {
  const ExecutionPlan serial{1, SimdLevel::kScalar};
  for (const Problem& p : problems()) {
    for (bool vectors : {false, true}) {
      const Decomposition expected = solve_with(serial, p, vectors);
      const Decomposition got = solve_with(plan, p, vectors);
      SCOPED_TRACE(p.name + (vectors ? " with vectors" : " values only"));
      EXPECT_TRUE(same_bits(expected.lambda, got.lambda));
      EXPECT_TRUE(same_bits(expected.q, got.q));
      EXPECT_TRUE(same_bits(expected.z_after, got.z_after));
    }
  }
}

TEST(Paths, ThreadsGiveTheSerialBits) {
  for (int threads : {2, 3, 8, 15}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    expect_same_as_serial({threads, SimdLevel::kScalar});
  }
}

class PathsPerInstructionSet : public ::testing::TestWithParam<SimdLevel> {};

// Each instruction set this processor has, alone and with threads. A set the
// processor lacks is skipped, never silently replaced by a narrower one.
TEST_P(PathsPerInstructionSet, GiveTheSerialBits) {
  const SimdLevel level = GetParam();
  if (best_simd_level(level) != level) GTEST_SKIP() << "not supported by this processor";
  for (int threads : {1, 4, 15}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    expect_same_as_serial({threads, level});
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, PathsPerInstructionSet,
                         ::testing::Values(SimdLevel::kSse2, SimdLevel::kAvx2, SimdLevel::kAvx512),
                         [](const ::testing::TestParamInfo<SimdLevel>& info) {
                           switch (info.param) {
                             case SimdLevel::kSse2:
                               return std::string("sse2");
                             case SimdLevel::kAvx2:
                               return std::string("avx2");
                             case SimdLevel::kAvx512:
                               return std::string("avx512");
                             default:
                               return std::string("scalar");
                           }
                         });

// The texts of SORVENAT_NUM_THREADS and SORVENAT_SIMD pick the plan.
TEST(Paths, RequestSelectsThePlan) {
  ExecutionPlan plan = plan_for(5, parse_plan_request("3", "0"));
  EXPECT_EQ(plan.threads, 3);
  EXPECT_EQ(plan.simd, SimdLevel::kScalar);

  plan = plan_for(5000, parse_plan_request("1", "sse2"));
  EXPECT_EQ(plan.threads, 1);
  EXPECT_EQ(plan.simd, best_simd_level(SimdLevel::kSse2));

  // Unset or unusable values give the default plan: one thread and plain
  // loops at tiny orders, the widest instruction set at large ones.
  for (const char* threads : {static_cast<const char*>(nullptr), "", "-2", "4x", "0"}) {
    for (const char* simd : {static_cast<const char*>(nullptr), "", "fast", "AVX2"}) {
      const PlanRequest request = parse_plan_request(threads, simd);
      EXPECT_EQ(plan_for(3, request).threads, 1);
      EXPECT_EQ(plan_for(3, request).simd, SimdLevel::kScalar);
      EXPECT_GE(plan_for(5000, request).threads, 1);
      EXPECT_EQ(plan_for(5000, request).simd, best_simd_level(SimdLevel::kAvx512));
    }
  }
}

}  // namespace
}  // namespace sorvenat::testing
