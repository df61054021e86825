// Runs task(t) for t = 0 .. count - 1: task 0 on the calling thread, the
// others on the waiting workers of worker_pool.h (or on the caller, for
// those no worker claims). Each task takes the caller's floating-point
// control state, so it computes the same bits on any thread; returns when
// every task has ended. An exception is caught on its task's thread, the
// other tasks still run, and the first one caught is rethrown on the caller;
// nothing that fails in here ends the process.
#pragma once

#include <atomic>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "driver/floating_point_state.h"
#include "driver/worker_pool.h"

namespace sorvenat {

struct StartThread {
  template <class Body>
  std::thread operator()(int /*t*/, Body&& body) const {
    return std::thread(std::forward<Body>(body));
  }
};

namespace detail {

// The first exception of any task, kept for the calling thread.
class FirstFailure {
 public:
  template <class Task>
  void run(const Task& task, int t) noexcept {
    try {
      task(t);
    } catch (...) {
      if (!claimed_.exchange(true, std::memory_order_relaxed)) failure_ = std::current_exception();
    }
  }

  // Only once every task has ended (the joins order the write above).
  void rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::atomic<bool> claimed_{false};
  std::exception_ptr failure_;
};

}  // namespace detail

template <class Task>
void parallel_for(int count, const Task& task) {
  detail::FirstFailure failures;
  const FloatingPointState caller_state = FloatingPointState::of_this_thread();
  struct Context {
    const Task* task;
    detail::FirstFailure* failures;
    const FloatingPointState* state;
  };
  Context context{&task, &failures, &caller_state};
  const PoolTasks tasks{[](void* c, int t) {
                          const Context& x = *static_cast<const Context*>(c);
                          x.state->apply();
                          x.failures->run(*x.task, t);
                        },
                        &context, count};
  run_on_pool(tasks);
  failures.rethrow();
}

// The tasks on threads of their own started for this call (a test passes a
// `start` that fails): start(t, body) starts the thread of task t running
// `body` and returns it, or throws (an empty std::thread counts as not
// started). The storage for the threads is had before the first one starts;
// when it cannot be had, or a thread cannot be started, no further thread is
// tried and the tasks without a thread run on the caller after task 0.
// Every task runs exactly once.
template <class Task, class Start>
void parallel_for(int count, const Task& task, const Start& start) {
  detail::FirstFailure failures;
  const FloatingPointState caller_state = FloatingPointState::of_this_thread();

  std::vector<std::thread> threads;
  int started = 0;  // tasks 1 .. started have threads
  if (count > 1) {
    try {
      threads.reserve(static_cast<std::size_t>(count - 1));
      for (int t = 1; t < count; ++t) {
        std::thread thread = start(t, [&task, &failures, &caller_state, t] {
          caller_state.apply();
          failures.run(task, t);
        });
        if (!thread.joinable()) break;
        // Within the reserved capacity: cannot throw.
        threads.push_back(std::move(thread));
        started = t;
      }
    } catch (...) {
      // The rest runs here.
    }
  }
  failures.run(task, 0);
  for (int t = started + 1; t < count; ++t) failures.run(task, t);
  for (std::thread& thread : threads) thread.join();
  failures.rethrow();
}

}  // namespace sorvenat
