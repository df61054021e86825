// The pool at the edges of the process, one case per run (the argument):
//   after_teardown  calls from a static destructor that runs after the
//                   pool's own end: each runs, on its caller;
//   exit_in_call    exit() while another thread is inside a batch: the
//                   process ends without waiting for it, and that thread's
//                   next batches run;
//   exit_in_calls   exit() while another thread makes library calls one
//                   after another: the same;
//   fork            (POSIX) a child forked after a call gets workers of its
//                   own for its calls and exits cleanly.
// Exit status 0 is a pass; anything else names the failed check. Every wait
// is bounded, and only a fault makes one run out.
#include <sorvenat/sorvenat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "driver/worker_pool.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using sorvenat::PoolTasks;
using sorvenat::run_on_pool;

// Long enough for any wait that is met; the parent of a fork waits longer
// than its child's tasks do.
constexpr auto kPatience = std::chrono::seconds(10);

[[noreturn]] void fail(int status, const char* what) {
  std::fprintf(stderr, "failed: %s\n", what);
  std::fflush(stderr);
  std::_Exit(status);
}

// Waits until done() holds; false after kPatience.
template <class Done>
bool wait_for(const Done& done, int patiences = 1) {
  const auto until = std::chrono::steady_clock::now() + patiences * kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A batch of count tasks, each counted; with together set, no task ends
// before all have started, so the batch completes only if count threads run
// it at once.
struct CountedBatch {
  explicit CountedBatch(int count, bool together = false)
      : runs(static_cast<std::size_t>(count)), together(together) {}
  std::vector<std::atomic<int>> runs;
  std::atomic<int> started{0};
  bool together;
  bool timed_out = false;

  // Runs the batch; whether every task ran exactly once.
  bool run() {
    const PoolTasks tasks{[](void* self, int t) {
                            auto& batch = *static_cast<CountedBatch*>(self);
                            ++batch.started;
                            if (batch.together && !wait_for([&] {
                                  return batch.started.load() ==
                                         static_cast<int>(batch.runs.size());
                                })) {
                              batch.timed_out = true;
                            }
                            ++batch.runs[static_cast<std::size_t>(t)];
                          },
                          this, static_cast<int>(runs.size())};
    run_on_pool(tasks);
    for (const std::atomic<int>& r : runs) {
      if (r.load() != 1) return false;
    }
    return !timed_out;
  }
};

// The order-2000 call of the C library, checked for its eigenvalues
// interlacing the poles 0 .. n-1.
bool library_call_interlaces() {
  const std::ptrdiff_t n = 2000;
  std::vector<double> d(n), z(n, 1.0 / std::sqrt(static_cast<double>(n))), lambda(n);
  for (std::ptrdiff_t i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = static_cast<double>(i);
  if (sorvenat_eig(n, d.data(), z.data(), 1.0, lambda.data(), nullptr, 0) != SORVENAT_OK) {
    return false;
  }
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const double l = lambda[static_cast<std::size_t>(i)];
    if (!(l >= static_cast<double>(i) && l <= static_cast<double>(i + 1))) return false;
  }
  return true;
}

// Built before main, so destroyed after everything main or its threads make
// (the pool among them); its destructor runs the case's last checks.
struct Finale {
  void (*check)() = nullptr;
  ~Finale() {
    if (check != nullptr) check();
  }
} finale;

void after_teardown() {
  CountedBatch warm(8);
  if (!warm.run()) fail(2, "a batch in main");
  if (!library_call_interlaces()) fail(3, "a call in main");
  finale.check = [] {
    CountedBatch late(8);
    if (!late.run()) fail(4, "a batch after the pool's end");
    if (!library_call_interlaces()) fail(5, "a call after the pool's end");
  };
}

// Set by the caller's thread after each batch it completes.
std::atomic<int> batches_done{0};

// Plain atomics, so that no destructor at exit takes them from the tasks.
std::atomic<int> held_started{0};
std::atomic<bool> go_on{false};
std::atomic<bool> waited_out{false};

void exit_in_call() {
  std::thread([] {
    const PoolTasks tasks{[](void*, int) {
                            ++held_started;
                            // Inside the batch until exit() is well under way.
                            if (!wait_for([] { return go_on.load(); })) waited_out = true;
                          },
                          nullptr, 4};
    run_on_pool(tasks);
    ++batches_done;
    for (;;) {
      CountedBatch next(4);
      if (!next.run()) fail(6, "a batch after exit() began");
      ++batches_done;
    }
  }).detach();
  // Every task inside, the workers' among them.
  if (!wait_for([] { return held_started.load() == 4; })) fail(7, "the batch never filled");
  finale.check = [] {
    go_on = true;
    const int before = batches_done.load();
    if (!wait_for([&] { return batches_done.load() >= before + 2; })) {
      fail(8, "no batch completes after exit() began");
    }
    if (waited_out) fail(9, "exit() waited for the batch in flight");
  };
  std::exit(0);
}

// The same with calls of the library one after another, as a host thread
// makes them, and exit() between or inside any of them.
void exit_in_calls() {
  std::thread([] {
    for (;;) {
      if (!library_call_interlaces()) fail(10, "a call while exit() runs");
      ++batches_done;
    }
  }).detach();
  if (!wait_for([] { return batches_done.load() >= 1; })) fail(11, "no call completes");
  finale.check = [] {
    const int before = batches_done.load();
    if (!wait_for([&] { return batches_done.load() >= before + 2; })) {
      fail(12, "no call completes after exit() began");
    }
  };
  std::exit(0);
}

#if !defined(_WIN32)
void fork_after_call() {
  CountedBatch parent(4, /*together=*/true);
  if (!parent.run()) fail(20, "the parent's batch on 4 threads");
  const pid_t child = ::fork();
  if (child < 0) fail(21, "fork");
  if (child == 0) {
    CountedBatch first(4, /*together=*/true);
    if (!first.run()) fail(22, "the child's batch on 4 threads");
    CountedBatch second(4, /*together=*/true);
    if (!second.run()) fail(23, "the child's second batch on 4 threads");
    std::exit(0);
  }
  int status = 0;
  pid_t done = 0;
  if (!wait_for([&] { return (done = ::waitpid(child, &status, WNOHANG)) != 0; }, 3)) {
    ::kill(child, SIGKILL);
    fail(24, "the child did not end");
  }
  if (done != child) fail(25, "waitpid");
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "child ended by signal %d\n", WTERMSIG(status));
    fail(26, "the child crashed");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "child status %d\n", WEXITSTATUS(status));
    fail(27, "the child failed");
  }
  CountedBatch again(4, /*together=*/true);
  if (!again.run()) fail(28, "the parent's batch after the fork");
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const char* which = argc > 1 ? argv[1] : "";
  if (std::strcmp(which, "after_teardown") == 0) {
    after_teardown();
  } else if (std::strcmp(which, "exit_in_call") == 0) {
    exit_in_call();
  } else if (std::strcmp(which, "exit_in_calls") == 0) {
    exit_in_calls();
#if !defined(_WIN32)
  } else if (std::strcmp(which, "fork") == 0) {
    fork_after_call();
#endif
  } else {
    std::fprintf(stderr, "usage: pool_lifetime after_teardown|exit_in_call|exit_in_calls|fork\n");
    return 2;
  }
  return 0;
}
