// Threads that wait between calls, so that starting them (some tens of
// microseconds each, one after another) is paid once and not on every call:
// at n = 1000 a call on all cores takes about as long as starting its
// threads would.
//
// One batch of tasks runs at a time. The caller publishes it, wakes the
// waiting workers and runs task 0 at once; every worker claims the next
// unclaimed task until none is left, and the caller, once its own task is
// done, claims whatever no worker has taken yet. So a worker that wakes late
// takes less, and one that never starts takes nothing: every task runs
// exactly once whatever the workers do. A batch submitted while another is
// in flight (a task that itself asks for threads, or calls from two host
// threads) runs all its tasks on its own caller.
//
// Unloading the module while workers wait is safe on both platforms:
// - Linux: the module's destructor, which runs at dlclose (and at exit),
//   wakes the workers, tells them to stop and joins them before the code
//   they run is unmapped.
// - Windows: joining at unload would deadlock (the loader lock is held
//   while the module's destructors run, and an ending thread needs it).
//   Instead each worker holds a reference to the module, so the host's
//   FreeLibrary does not unmap it while workers live; a worker left idle
//   for kIdleMilliseconds ends itself with FreeLibraryAndExitThread, which
//   drops its reference without returning into the module. The last one to
//   go unloads it. At process exit the system ends the workers itself, and
//   nothing waits for them.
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
