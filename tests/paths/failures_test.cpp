// Nothing that fails inside the threaded sweep ends the process or changes a
// result. A thread that cannot be started leaves its share to the others;
// scratch that cannot be had, or a task that fails among the roots, sends
// the call to the plain serial sweep, whose bits it then gives; a failure
// once the assembly has begun to change z is reported as one exception, and
// only after every thread has been joined (a thread left joinable would
// end the process).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "driver/execution_plan.h"
#include "driver/parallel_for.h"
#include "driver/sweep_faults.h"
#include "tests/paths/same_bits.h"
#include "tests/support/problems.h"

namespace sorvenat::testing {
namespace {

// The ways starting a thread fails: the system has no thread to give, no
// memory for the thread's state, or the starter returns no thread.
enum class StartFailure { kNoThreads, kNoMemory, kNoThread };

// Starts the threads of tasks below `failing`; fails for that one and, as a
// real shortage would, for every later one.
struct FailingStart {
  int failing;
  StartFailure how;

  template <class Body>
  std::thread operator()(int t, Body&& body) const {
    if (t < failing) return std::thread(std::forward<Body>(body));
    switch (how) {
      case StartFailure::kNoThreads:
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      case StartFailure::kNoMemory:
        throw std::bad_alloc();
      case StartFailure::kNoThread:
        break;
    }
    return std::thread();
  }
};

TEST(ParallelFor, TasksWithoutAThreadRunOnTheCaller) {
  const int count = 6;
  const std::thread::id caller = std::this_thread::get_id();
  for (StartFailure how :
       {StartFailure::kNoThreads, StartFailure::kNoMemory, StartFailure::kNoThread}) {
    for (int failing : {1, 3, count - 1}) {
      SCOPED_TRACE("failing from thread " + std::to_string(failing) + ", way " +
                   std::to_string(static_cast<int>(how)));
      std::vector<std::atomic<int>> runs(count);
      std::vector<std::thread::id> ran_on(count);
      parallel_for(
          count,
          [&](int t) {
            ++runs[t];
            ran_on[t] = std::this_thread::get_id();
          },
          FailingStart{failing, how});
      for (int t = 0; t < count; ++t) {
        EXPECT_EQ(runs[t].load(), 1) << "task " << t;
        EXPECT_EQ(ran_on[t] == caller, t == 0 || t >= failing) << "task " << t;
      }
    }
  }
}

TEST(ParallelFor, TheFirstFailureIsRethrownOnceEveryTaskHasRun) {
  const int count = 6;
  const std::vector<std::vector<int>> failing_sets = {{0}, {2}, {1, 4}, {0, 1, 2, 3, 4, 5}};
  for (const std::vector<int>& failing : failing_sets) {
    const auto fails = [&failing](int t) {
      return std::find(failing.begin(), failing.end(), t) != failing.end();
    };
    std::vector<std::atomic<int>> runs(count);
    bool caught = false;
    try {
      parallel_for(count, [&](int t) {
        ++runs[t];
        if (fails(t)) throw std::runtime_error(std::to_string(t));
      });
    } catch (const std::runtime_error& e) {
      caught = true;
      EXPECT_TRUE(fails(std::stoi(e.what()))) << e.what();
    }
    EXPECT_TRUE(caught);
    for (int t = 0; t < count; ++t) EXPECT_EQ(runs[t].load(), 1) << "task " << t;
  }
}

// Where the sweep is made to fail.
enum class FaultPoint {
  kScratch,        // the scratch allocation (std::bad_alloc)
  kThreadStart,    // starting the thread of task 2 (std::system_error)
  kFirstRootItem,  // the first group of roots, taken by whichever task
  kLaterRootItem,  // a later group, while other tasks are busy with theirs
  kRowBlock,       // a block of the assembly, after z has begun to change
};

std::string describe(FaultPoint point) {
  switch (point) {
    case FaultPoint::kScratch:
      return "scratch";
    case FaultPoint::kThreadStart:
      return "thread start";
    case FaultPoint::kFirstRootItem:
      return "first root item";
    case FaultPoint::kLaterRootItem:
      return "later root item";
    case FaultPoint::kRowBlock:
      return "row block";
  }
  return "?";
}

// Fails once, at its point.
class OneFault : public SweepFaults {
 public:
  explicit OneFault(FaultPoint point) : point_(point) {}

  void before_scratch(std::size_t) override {
    if (point_ == FaultPoint::kScratch) fire(std::bad_alloc());
  }
  void before_thread(int t) override {
    if (point_ == FaultPoint::kThreadStart && t == 2) {
      fire(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)));
    }
  }
  void in_root_item(int, index_t item) override {
    if ((point_ == FaultPoint::kFirstRootItem && item == 0) ||
        (point_ == FaultPoint::kLaterRootItem && item == 40)) {
      fire(std::bad_alloc());
    }
  }
  void in_row_block(int, index_t block) override {
    if (point_ == FaultPoint::kRowBlock && block == 1) fire(std::runtime_error("row block"));
  }

  int fired() const { return fired_.load(); }

 private:
  template <class E>
  void fire(const E& e) {
    ++fired_;
    throw e;
  }

  FaultPoint point_;
  std::atomic<int> fired_{0};
};

struct SweepCase {
  int threads;
  SimdLevel level;
};

std::vector<SweepCase> sweep_cases() {
  return {{4, SimdLevel::kScalar},
          {15, SimdLevel::kScalar},
          {1, widest_simd_level()},
          {4, widest_simd_level()},
          {15, widest_simd_level()}};
}

TEST(SweepFailures, NoneBeforeTheAssemblyChangesTheResults) {
  const Problem p = random_problem(1000, PoleLayout::kClustered, WeightLayout::kTiny, 0.9, 77);
  for (bool vectors : {false, true}) {
    const Decomposition expected = solve_with({1, SimdLevel::kScalar}, p, vectors);
    for (const SweepCase& c : sweep_cases()) {
      for (FaultPoint point : {FaultPoint::kScratch, FaultPoint::kThreadStart,
                               FaultPoint::kFirstRootItem, FaultPoint::kLaterRootItem}) {
        // The one-root sweep with vectors needs no scratch; one thread
        // starts none.
        const bool reached =
            !(point == FaultPoint::kScratch && c.level == SimdLevel::kScalar && vectors) &&
            !(point == FaultPoint::kThreadStart && c.threads <= 2);
        if (!reached) continue;
        SCOPED_TRACE(describe(point) + ", " + std::to_string(c.threads) + " threads, level " +
                     std::to_string(static_cast<int>(c.level)) +
                     (vectors ? ", with vectors" : ", values only"));
        OneFault fault(point);
        const Decomposition got = solve_with({c.threads, c.level, &fault}, p, vectors);
        EXPECT_EQ(fault.fired(), 1);
        EXPECT_TRUE(same_bits(expected.lambda, got.lambda));
        EXPECT_TRUE(same_bits(expected.q, got.q));
        EXPECT_TRUE(same_bits(expected.z_after, got.z_after));
      }
    }
  }
}

TEST(SweepFailures, AFailureInTheAssemblyIsReportedOnce) {
  const Problem p = random_problem(1000, PoleLayout::kSpread, WeightLayout::kUniform, 1.0, 78);
  for (const SweepCase& c : sweep_cases()) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, level " +
                 std::to_string(static_cast<int>(c.level)));
    OneFault fault(FaultPoint::kRowBlock);
    EXPECT_THROW(solve_with({c.threads, c.level, &fault}, p, true), std::runtime_error);
    EXPECT_EQ(fault.fired(), 1);
  }
  // Nothing is left behind for the next call.
  const Decomposition expected = solve_with({1, SimdLevel::kScalar}, p, true);
  const Decomposition got = solve_with({15, widest_simd_level()}, p, true);
  EXPECT_TRUE(same_bits(expected.q, got.q));
}

}  // namespace
}  // namespace sorvenat::testing
