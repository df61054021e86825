// Every way of running eigen_update (threads, instruction sets) gives the
// bits of the plain serial sweep, on problems large enough for every thread
// and every lane to take part, and on the small orders where the groups of
// roots are ragged.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

#include "driver/execution_plan.h"
#include "tests/paths/same_bits.h"
#include "tests/support/problems.h"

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
  // Long enough for the lane sweep to stream its columns out, and odd, so
  // that every other column starts off the streaming stores' alignment.
  out.push_back(random_problem(2049, PoleLayout::kSpread, WeightLayout::kUniform, 0.9, seed++));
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
  ExecutionPlan plan = plan_for(context_from_texts("3", "0"), 5);
  EXPECT_EQ(plan.threads, 3);
  EXPECT_EQ(plan.simd, SimdLevel::kScalar);

  plan = plan_for(context_from_texts("1", "sse2"), 5000);
  EXPECT_EQ(plan.threads, 1);
  EXPECT_EQ(plan.simd, best_simd_level(SimdLevel::kSse2));

  // Unset or unusable values give the default plan: one thread and plain
  // loops at tiny orders, the widest instruction set at large ones.
  for (const char* threads : {static_cast<const char*>(nullptr), "", "-2", "4x", "0"}) {
    for (const char* simd : {static_cast<const char*>(nullptr), "", "fast", "AVX2"}) {
      const CallContext request = context_from_texts(threads, simd);
      EXPECT_EQ(plan_for(request, 3).threads, 1);
      EXPECT_EQ(plan_for(request, 3).simd, SimdLevel::kScalar);
      EXPECT_GE(plan_for(request, 5000).threads, 1);
      EXPECT_EQ(plan_for(request, 5000).simd, best_simd_level(SimdLevel::kAvx512));
    }
  }
}

// Explicit requests get at most kThreadsPerCpu threads per processor the
// process may run on (and kMaxThreads); the default at most one.
TEST(Paths, ThreadRequestsAreCapped) {
  const int cpus = available_cpus();
  const int cap = std::min(kThreadsPerCpu * cpus, kMaxThreads);
  for (const std::string& text :
       {std::to_string(cap), std::to_string(cap + 1), std::string("100000")}) {
    EXPECT_EQ(plan_for(context_from_texts(text.c_str(), nullptr), 5000).threads, cap) << text;
  }
  EXPECT_EQ(plan_for(context_from_texts(nullptr, nullptr), 100000).threads, cpus);
}

// The processors counted are those of the affinity mask: narrowed to two,
// the count is two.
TEST(Paths, ProcessorsFollowTheAffinityMask) {
#if defined(_WIN32)
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask));
  const DWORD_PTR lowest = process_mask & (~process_mask + 1);
  const DWORD_PTR rest = process_mask & ~lowest;
  const DWORD_PTR two = lowest | (rest & (~rest + 1));
  if (two == lowest) GTEST_SKIP() << "one processor only";
  if (!SetProcessAffinityMask(GetCurrentProcess(), two)) GTEST_SKIP() << "mask cannot be set";
  const int narrowed = cpus_in_affinity_mask();
  SetProcessAffinityMask(GetCurrentProcess(), process_mask);
  EXPECT_EQ(narrowed, 2);
#elif defined(__linux__)
  cpu_set_t mask;
  ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
  EXPECT_EQ(cpus_in_affinity_mask(), CPU_COUNT(&mask));
  cpu_set_t two;
  CPU_ZERO(&two);
  for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two) < 2; ++cpu) {
    if (CPU_ISSET(cpu, &mask)) CPU_SET(cpu, &two);
  }
  if (CPU_COUNT(&two) < 2) GTEST_SKIP() << "one processor only";
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  const int narrowed = cpus_in_affinity_mask();
  sched_setaffinity(0, sizeof mask, &mask);
  EXPECT_EQ(narrowed, 2);
#else
  GTEST_SKIP() << "no affinity mask here";
#endif
}

}  // namespace
}  // namespace sorvenat::testing
