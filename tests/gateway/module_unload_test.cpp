// The module unloaded while its worker threads wait for the next call, as a
// host does at clear mex, and loaded again: the process goes on, the module
// really leaves (at once on Linux, where the unload ends the workers; on
// Windows once the workers, which hold it, have ended after their idle
// time), and a new load computes as before. A module unloaded under live
// threads would crash this process. And the module unloaded by one host
// thread while another is inside a call (tests/gateway/held_module.cpp):
// it stays mapped until the call returns.
//
// Its own executable: the other gateway tests keep the module open for the
// whole process, so that it could never leave.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "driver/worker_pool.h"
#include "gateway/mex_api.h"
#include "host/dynamic_library.h"
#include "host/loader.h"
#include "tests/gateway/held_call.h"

namespace sorvenat::test {
namespace {

using host::ArrayValue;

const std::string kPath = SORVENAT_MODULE_PATH;

// Poles 0 .. n-1, equal weights of unit norm, rho = 1: eigenvalues
// interlaced with the poles.
std::vector<ArrayValue> problem(int n) {
  std::vector<double> d(static_cast<std::size_t>(n));
  std::vector<double> z(static_cast<std::size_t>(n), 1.0 / std::sqrt(static_cast<double>(n)));
  for (int i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = i;
  return {ArrayValue::column(d), ArrayValue::column(z), ArrayValue::scalar(1.0)};
}

// One call on the module's threads (the test runs with SORVENAT_NUM_THREADS
// set), checked for a clean, interlaced result.
void call_with_threads(host::Module& module, int nlhs, int n) {
  const host::CallResult result = module.call(nlhs, problem(n));
  ASSERT_FALSE(result.raised) << result.error_text();
  EXPECT_TRUE(result.faults.empty());
  ASSERT_TRUE(result.outputs[0].has_value());
  const std::vector<double>& lambda = result.outputs[0]->real;
  ASSERT_EQ(lambda.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    EXPECT_GE(lambda[static_cast<std::size_t>(i)], i);
    if (i + 1 < n) {
      EXPECT_LE(lambda[static_cast<std::size_t>(i)], i + 1);
    }
  }
}

// Whether the module leaves the process within a few idle times.
bool module_leaves(const std::string& path = kPath) {
  const auto until =
      std::chrono::steady_clock::now() + 8 * std::chrono::milliseconds(kIdleMilliseconds);
  while (host::library_is_loaded(path)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(ModuleUnload, WhileWorkersWaitThenLoadedAgain) {
  ASSERT_FALSE(host::library_is_loaded(kPath));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string why;
    std::unique_ptr<host::Module> module = host::Module::open(kPath, why);
    ASSERT_TRUE(module) << why;
    call_with_threads(*module, 1, 700);
    call_with_threads(*module, 2, 200);
    // Straight after a call the workers are still watching for the next.
    module.reset();
    EXPECT_TRUE(module_leaves());
  }
}

// The arrowhead module too: its roots are finished on the workers, which
// must keep nothing of the module's past the call (per-thread objects with
// destructors would hold it loaded until the threads end).
TEST(ModuleUnload, ArrowheadModuleLeavesAfterACallOnItsThreads) {
  const std::string path = SORVENAT_ARROW_MODULE_PATH;
  ASSERT_FALSE(host::library_is_loaded(path));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string why;
    std::unique_ptr<host::Module> module = host::Module::open(path, why);
    ASSERT_TRUE(module) << why;
    for (const int nlhs : {1, 2}) {
      const host::CallResult result = module->call(nlhs, problem(nlhs == 1 ? 3000 : 300));
      ASSERT_FALSE(result.raised) << result.error_text();
      EXPECT_TRUE(result.faults.empty());
    }
    module.reset();
    EXPECT_TRUE(module_leaves(path));
  }
}

TEST(ModuleUnload, LoadedAgainBeforeTheWorkersEnd) {
  for (int round = 0; round < 3; ++round) {
    std::string why;
    std::unique_ptr<host::Module> module = host::Module::open(kPath, why);
    ASSERT_TRUE(module) << why;
    call_with_threads(*module, 1, 700);
    module.reset();
  }
  EXPECT_TRUE(module_leaves());
}

// One step of a host thread handed to another, and back.
class Handover {
 public:
  void signal() {
    const std::lock_guard<std::mutex> hold(mutex_);
    ++steps_;
    changed_.notify_all();
  }
  void wait_for(int steps) {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [&] { return steps_ >= steps; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int steps_ = 0;
};

const std::string kHeldPath = SORVENAT_HELD_MODULE_PATH;
using Entry = void (*)(const mx_int*, mx_pointer*, const mx_int*, const mx_pointer*);

// The host unloads the module from this thread while another thread's call
// is inside it (with and without workers): the call completes, the module
// stays mapped until it returns, and leaves once it has.
TEST(ModuleUnload, WhileAnotherThreadIsInsideACall) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    ASSERT_FALSE(host::library_is_loaded(kHeldPath));
    std::string why;
    void* library = host::open_library(kHeldPath, why);
    ASSERT_NE(library, nullptr) << why;
    const auto entry = reinterpret_cast<Entry>(host::find_symbol(library, "MEXFUNCTION"));
    ASSERT_NE(entry, nullptr);

    Handover handover;
    HeldCall held{threads,
                  [](void* context) {
                    auto& h = *static_cast<Handover*>(context);
                    h.signal();     // 1: inside the call
                    h.wait_for(2);  // 2: unloaded by the host
                  },
                  &handover, 0};
    std::thread caller([&] {
      const mx_int nlhs = 0;
      const mx_int nrhs = 1;
      mx_pointer plhs[1] = {0};
      const mx_pointer prhs[1] = {reinterpret_cast<mx_pointer>(&held)};
      entry(&nlhs, plhs, &nrhs, prhs);
    });
    handover.wait_for(1);
    host::close_library(library);
    const bool mapped_during_call = host::library_is_loaded(kHeldPath);
    handover.signal();
    caller.join();
    EXPECT_TRUE(mapped_during_call);
    EXPECT_EQ(held.tasks_run, 2 * threads);
    EXPECT_TRUE(module_leaves(kHeldPath));
  }
}

}  // namespace
}  // namespace sorvenat::test
