// Threads that wait between calls, so that starting them is paid once and
// not on every call. One batch runs on them at a time; its caller runs task 0
// and claims what no worker has taken. The pool lives from the first batch
// until this binary ends (exit or unload), a forked child starts its own,
// and outside that span a batch runs on its caller: docs/development.md,
// "The pool's lifetime".
#pragma once

namespace sorvenat {

// A batch: run(context, t) for t = 0 .. count - 1. run must not throw.
struct PoolTasks {
  void (*run)(void* context, int t);
  void* context;
  int count;
};

// Runs every task of the batch exactly once, task 0 on the calling thread,
// and returns when all have ended. Workers are started at the first need
// (a worker that cannot be started leaves its share to the others) and kept
// for later batches.
void run_on_pool(const PoolTasks& tasks);

// How long an idle worker waits for the next batch before it ends (Windows,
// where it must end by itself for the module to unload).
inline constexpr unsigned kIdleMilliseconds = 500;

// Workers alive now (for tests).
int pool_workers();

}  // namespace sorvenat
