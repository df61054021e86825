// Concurrent calls of eigen_update from many threads give the bits of the
// same calls made one after another: the solver keeps no shared mutable
// state.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/paths/same_bits.h"
#include "tests/support/problems.h"

namespace sorvenat::testing {
namespace {

struct Job {
  Problem problem;
  bool vectors;
  Decomposition serial;
};

std::vector<Job> jobs() {
  std::vector<Job> out;
  std::uint64_t seed = 11;
  for (int n : {3, 4, 7, 24, 65, 130}) {
    for (PoleLayout poles : {PoleLayout::kSpread, PoleLayout::kClustered}) {
      for (WeightLayout weights : {WeightLayout::kUniform, WeightLayout::kTiny}) {
        for (bool vectors : {false, true}) {
          out.push_back({random_problem(n, poles, weights, 1.0, seed++), vectors, {}});
        }
      }
    }
  }
  return out;
}

TEST(Concurrency, OverlappingCallsMatchSerialCalls) {
  std::vector<Job> work = jobs();
  for (Job& job : work) job.serial = solve(job.problem, job.vectors);

  const int callers = 16;
  const int rounds = 4;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < callers; ++t) {
    threads.emplace_back([&, t] {
      // Each caller walks the jobs from its own starting point, so different
      // problems and paths overlap in time; every other caller also runs
      // threads of its own inside eigen_update.
      for (int r = 0; r < rounds; ++r) {
        for (std::size_t m = 0; m < work.size(); ++m) {
          const Job& job = work[(m + static_cast<std::size_t>(t) * 7) % work.size()];
          const Decomposition got =
              (t % 2 == 0) ? solve(job.problem, job.vectors)
                           : solve_with({3, widest_simd_level()}, job.problem, job.vectors);
          if (!same_bits(job.serial.lambda, got.lambda) ||
              (job.vectors && !same_bits(job.serial.q, got.q)) ||
              !same_bits(job.serial.z_after, got.z_after)) {
            ++mismatches;
          }
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace sorvenat::testing
