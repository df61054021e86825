// The waiting workers: every task of a batch runs exactly once, batch after
// batch; a batch submitted from inside a task (while the workers are held)
// runs on its own caller instead of waiting for them; and a plan's column
// check receives every column of q once, final, on every path (at n = 2100
// the threads first touch the arrays in slabs).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "driver/execution_plan.h"
#include "driver/parallel_for.h"
#include "driver/worker_pool.h"
#include "tests/paths/same_bits.h"
#include "tests/support/problems.h"

namespace sorvenat::testing {
namespace {

TEST(WorkerPool, EveryTaskRunsOnceInEveryBatch) {
  for (int count : {2, 3, 8, 33}) {
    for (int batch = 0; batch < 40; ++batch) {
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
      parallel_for(count, [&](int t) { ++runs[static_cast<std::size_t>(t)]; });
      for (int t = 0; t < count; ++t) {
        ASSERT_EQ(runs[static_cast<std::size_t>(t)].load(), 1)
            << "count " << count << ", batch " << batch << ", task " << t;
      }
    }
  }
  EXPECT_GE(pool_workers(), 1);
}

TEST(WorkerPool, ABatchFromInsideATaskRunsOnItsCaller) {
  const int outer = 4;
  const int inner = 5;
  std::atomic<int> inner_runs{0};
  std::atomic<int> inner_elsewhere{0};
  parallel_for(outer, [&](int) {
    const std::thread::id caller = std::this_thread::get_id();
    parallel_for(inner, [&](int) {
      ++inner_runs;
      if (std::this_thread::get_id() != caller) ++inner_elsewhere;
    });
  });
  EXPECT_EQ(inner_runs.load(), outer * inner);
  EXPECT_EQ(inner_elsewhere.load(), 0);
}

// Records each column it is handed, as it was when handed over.
class RecordingCheck : public ColumnCheck {
 public:
  explicit RecordingCheck(index_t n)
      : n_(n), calls_(static_cast<std::size_t>(n)), seen_(static_cast<std::size_t>(n * n)) {}
  void column(index_t j, double* q_column) override {
    ++calls_[static_cast<std::size_t>(j)];
    std::memcpy(&seen_[static_cast<std::size_t>(j * n_)], q_column,
                static_cast<std::size_t>(n_) * sizeof(double));
  }
  const std::vector<std::atomic<int>>& calls() const { return calls_; }
  const std::vector<double>& seen() const { return seen_; }

 private:
  index_t n_;
  std::vector<std::atomic<int>> calls_;
  std::vector<double> seen_;
};

TEST(ColumnCheck, SeesEveryFinalColumnOnceOnEveryPath) {
  std::uint64_t seed = 71;
  for (int n : {1, 2, 3, 130, 700, 2100}) {
    const Problem p = random_problem(n, PoleLayout::kSpread, WeightLayout::kUniform, 1.0, seed++);
    for (const ExecutionPlan& base :
         {ExecutionPlan{1, SimdLevel::kScalar}, ExecutionPlan{4, SimdLevel::kScalar},
          ExecutionPlan{1, widest_simd_level()}, ExecutionPlan{6, widest_simd_level()}}) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", threads " + std::to_string(base.threads) +
                   ", simd " + std::to_string(static_cast<int>(base.simd)));
      RecordingCheck check(n);
      ExecutionPlan plan = base;
      plan.check = &check;
      const Decomposition got = solve_with(plan, p, true);
      for (int j = 0; j < n; ++j) ASSERT_EQ(check.calls()[static_cast<std::size_t>(j)].load(), 1);
      EXPECT_TRUE(same_bits(check.seen(), got.q));
      EXPECT_TRUE(same_bits(solve_with(base, p, true).q, got.q));
    }
  }
}

}  // namespace
}  // namespace sorvenat::testing
