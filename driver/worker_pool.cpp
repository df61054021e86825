#include "driver/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <pthread.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>
#endif

namespace sorvenat {
namespace {

// After a batch a worker watches for the next one this long before it goes
// to sleep: calls in a loop follow each other within microseconds, and a
// worker that is awake joins at once, while waking a sleeping one costs a
// system call and a reschedule.
constexpr std::chrono::microseconds kSpin{100};

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
  __builtin_ia32_pause();
#endif
}

struct Batch {
  explicit Batch(const PoolTasks& t) : tasks(t) {}
  PoolTasks tasks;
  std::atomic<int> next{1};  // the next task to claim (0 is the caller's)
};

// Claims and runs tasks until none is left, or, for a worker, until the pool
// is told to stop (the caller then claims what the worker leaves).
void take_tasks(Batch& batch, const std::atomic<bool>* stop = nullptr) {
  for (int t = batch.next.fetch_add(1, std::memory_order_relaxed); t < batch.tasks.count;
       t = batch.next.fetch_add(1, std::memory_order_relaxed)) {
    batch.tasks.run(batch.tasks.context, t);
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
  }
}

#if defined(_WIN32)
DWORD WINAPI worker_entry(void*);

// An address inside this module, to find the module by.
const char kInThisModule = 0;
#endif

class Pool {
 public:
  Pool() = default;
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // The end of the workers: at exit, or as the binary is unloaded. Later
  // batches run on their callers, and workers leave between tasks. On Linux
  // idle workers are woken and joined before the code they run is unmapped;
  // a batch in flight (exit() from another thread) is not waited for.
  void retire() {
    lock();
    stop_.store(true, std::memory_order_relaxed);
    const bool in_flight = busy_.load();
    unlock();
    end_threads(in_flight);
  }

  // Workers join a batch without the lock: a worker counts itself in
  // (inside_) before it looks for the open batch (current_), and the caller
  // closes the batch before it waits for the count to drop to zero. Both
  // steps are sequentially consistent, so a worker that finds the batch is
  // one the caller waits for, and one that comes later finds none. The batch
  // is the caller's until then (busy_), so that a task still running that
  // asks for threads of its own runs that batch on its own thread, as the
  // header promises, and never takes workers from under a batch that has
  // not ended.
  void run(const PoolTasks& tasks) {
    Batch batch(tasks);
    bool idle = false;
    if (stop_.load(std::memory_order_relaxed) || !busy_.compare_exchange_strong(idle, true)) {
      // Another batch holds the workers, or there are none any more: this
      // one runs here.
      for (int t = 0; t < tasks.count; ++t) tasks.run(tasks.context, t);
      return;
    }
    current_.store(&batch);
    unsigned next = generation_.load(std::memory_order_relaxed) + 1;
    if (next == 0) next = 1;
    generation_.store(next);
    // The workers that are awake (watching for a batch) join by themselves;
    // only as many sleeping ones are woken as the batch still needs, all
    // with one call where it needs them all. Woken outside the lock: on a
    // virtual machine a wake-up call can take tens of microseconds.
    const int sleeping = sleeping_.load();
    const int alive = alive_.load();
    const int to_wake = std::min(sleeping, std::max(0, tasks.count - 1 - (alive - sleeping)));
    if (to_wake > 0) {
      // Through the lock: a worker between its look at the batch number
      // and its sleep holds it, so that it is asleep by the call.
      lock();
      unlock();
      if (to_wake == sleeping) {
        wake_workers();
      } else {
        for (int k = 0; k < to_wake; ++k) wake_one_worker();
      }
    }
    // Workers that do not exist yet are started after the others have been
    // woken; each joins the batch if it is still open.
    for (int k = alive; k < tasks.count - 1; ++k) {
      if (!start_worker()) break;
    }

    tasks.run(tasks.context, 0);
    take_tasks(batch);

    // Every task is claimed: close the batch and wait for the workers
    // inside to leave (they finish their last task about when the caller
    // does; one that joins now finds nothing and leaves at once).
    current_.store(nullptr);
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (int spins = 1; inside_.load() > 0; ++spins) {
      pause_briefly();
      if (spins % 64 == 0 && std::chrono::steady_clock::now() > until) break;
    }
    if (inside_.load() > 0) {
      lock();
      waiting_callers_.fetch_add(1);
      while (inside_.load() > 0) wait_until_left();
      waiting_callers_.fetch_sub(1);
      unlock();
    }
    busy_.store(false, std::memory_order_release);
  }

#if !defined(_WIN32)
  // In a child of fork(): frees the list of the parent's threads without
  // touching them (their handles mean nothing here).
  void forget_copied_threads() {
    std::allocator<pthread_t>().deallocate(threads_.data(), threads_.capacity());
  }
#endif

  int workers() {
    return alive_.load();
  }

  // A worker's life. Returns when the worker is to end: at stop (Linux) or
  // after an idle spell (Windows).
  void work() {
    // 0 is no batch's number: a new worker joins the batch that is open.
    unsigned seen = 0;
    for (;;) {
      if (!await_batch(seen)) {
        alive_.fetch_sub(1);
        return;
      }
      seen = generation_.load(std::memory_order_acquire);
      inside_.fetch_add(1);
      if (Batch* batch = current_.load()) take_tasks(*batch, &stop_);
      // The batch may be gone once inside drops to zero: only the pool is
      // touched after that. Passing through the lock orders the drop
      // against a caller between its check and its wait.
      if (inside_.fetch_sub(1) == 1 && waiting_callers_.load() > 0) {
        lock();
        unlock();
        wake_caller();
      }
    }
  }

 private:
  // Watches for a batch newer than `seen` for a spell, then sleeps until
  // one comes. False when the worker is to end: at stop, or (Windows) after
  // an idle spell with nothing to do.
  bool await_batch(unsigned seen) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (int spins = 1; generation_.load(std::memory_order_acquire) == seen; ++spins) {
      if (stop_.load(std::memory_order_relaxed)) return false;
      pause_briefly();
      if (spins % 64 == 0 && std::chrono::steady_clock::now() > until) break;
    }
    lock();
    bool woken = true;
    // Counted in before the batch number is read: a caller that publishes
    // a batch then reads the count, so one of the two sees the other.
    sleeping_.fetch_add(1);
    while (woken && generation_.load() == seen && !stop_.load(std::memory_order_relaxed)) {
      woken = wait_for_work();
    }
    sleeping_.fetch_sub(1);
    const bool go = !stop_.load(std::memory_order_relaxed) && generation_.load() != seen;
    unlock();
    return go;
  }

#if defined(_WIN32)
  void lock() {
    AcquireSRWLockExclusive(&lock_);
  }
  void unlock() {
    ReleaseSRWLockExclusive(&lock_);
  }
  void wake_workers() {
    WakeAllConditionVariable(&work_);
  }
  void wake_one_worker() {
    WakeConditionVariable(&work_);
  }
  void wake_caller() {
    WakeAllConditionVariable(&left_);
  }
  void wait_until_left() {
    SleepConditionVariableSRW(&left_, &lock_, INFINITE, 0);
  }
  // False after an idle spell with nothing to do: the worker then ends.
  bool wait_for_work() {
    return SleepConditionVariableSRW(&work_, &lock_, kIdleMilliseconds, 0) ||
           GetLastError() != ERROR_TIMEOUT;
  }
  // Nothing to wake or join: each worker ends by itself, releasing the
  // module, once its idle time is up; at process exit the system ends them
  // (inside a DLL, before its destructors run).
  void end_threads(bool) {}
  // The new worker holds a reference to this module until it ends.
  bool start_worker() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&kInThisModule), &self)) {
      return false;
    }
    lock();
    ++alive_;
    unlock();
    const HANDLE thread = CreateThread(nullptr, 0, &worker_entry, self, 0, nullptr);
    if (thread == nullptr) {
      lock();
      --alive_;
      unlock();
      FreeLibrary(self);  // the host's own reference keeps the module loaded
      return false;
    }
    CloseHandle(thread);
    return true;
  }

  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE work_ = CONDITION_VARIABLE_INIT;
  CONDITION_VARIABLE left_ = CONDITION_VARIABLE_INIT;
#else
  void lock() {
    mutex_.lock();
  }
  void unlock() {
    mutex_.unlock();
  }
  void wake_workers() {
    work_.notify_all();
  }
  void wake_one_worker() {
    work_.notify_one();
  }
  void wake_caller() {
    left_.notify_all();
  }
  void wait_until_left() {
    std::unique_lock<std::mutex> held(mutex_, std::adopt_lock);
    left_.wait(held);
    held.release();
  }
  // Workers never end idle here; the destructor ends them.
  bool wait_for_work() {
    std::unique_lock<std::mutex> held(mutex_, std::adopt_lock);
    work_.wait(held);
    held.release();
    return true;
  }
  bool start_worker() {
    lock();
    ++alive_;
    unlock();
    try {
      const std::lock_guard<std::mutex> hold(threads_mutex_);
      pthread_t thread;
      if (!threads_ended_) {
        threads_.reserve(threads_.size() + 1);
        if (pthread_create(&thread, nullptr, &worker_main, this) == 0) {
          threads_.push_back(thread);
          return true;
        }
      }
    } catch (const std::bad_alloc&) {
    }
    lock();
    --alive_;
    unlock();
    return false;
  }
  // Joins the workers, or lets them go where a batch is in flight (they end
  // after their task, and the process is ending) and for the thread that
  // retires the pool, if it is a worker itself.
  void end_threads(bool in_flight) {
    wake_workers();
    const std::lock_guard<std::mutex> hold(threads_mutex_);
    threads_ended_ = true;
    for (const pthread_t thread : threads_) {
      if (in_flight || pthread_equal(thread, pthread_self())) {
        pthread_detach(thread);
      } else {
        pthread_join(thread, nullptr);
      }
    }
    std::vector<pthread_t>().swap(threads_);  // the list too: the module may be unloaded next
  }
  // Plain threads, which keep nothing of their own on the heap: in a child
  // of fork() the parent's leave nothing behind but their list.
  static void* worker_main(void* pool) {
    static_cast<Pool*>(pool)->work();
    return nullptr;
  }

  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable left_;
  std::mutex threads_mutex_;  // only for the two below
  std::vector<pthread_t> threads_;
  bool threads_ended_ = false;
#endif

  std::atomic<Batch*> current_{nullptr};  // the open batch
  std::atomic<unsigned> generation_{0};   // of the latest batch
  std::atomic<bool> busy_{false};         // a caller holds the workers
  std::atomic<int> inside_{0};            // workers that joined and have not left
  std::atomic<int> waiting_callers_{0};   // blocked until inside_ is zero
  std::atomic<int> alive_{0};
  std::atomic<int> sleeping_{0};   // changed under the lock
  std::atomic<bool> stop_{false};  // set once, by retire
};

// The pool's storage is never freed: a batch may arrive after the pool has
// retired (from a static destructor that runs later) or while it retires
// (from a thread still running at exit), and each finds a valid object.
alignas(Pool) unsigned char pool_storage[sizeof(Pool)];

Pool& stored_pool() {
  return *std::launder(reinterpret_cast<Pool*>(pool_storage));
}

#if !defined(_WIN32)
// In a child of fork() only the forking thread exists: the parent's workers,
// and any lock or batch they held, are not copied. The child starts from a
// pool of its own over the copied one, which is never destroyed (that would
// join threads and wait on locks the child does not have).
void fresh_pool_in_child() {
  stored_pool().forget_copied_threads();
  ::new (pool_storage) Pool;
}
#endif

// The pool's lifetime: made at the first batch, retired when this binary
// ends (this object's destructor runs at exit, or as the module is
// unloaded). Static objects built before the first batch are destroyed
// after it: their calls run on their own thread.
struct PoolLifetime {
  PoolLifetime() {
    ::new (pool_storage) Pool;
#if !defined(_WIN32)
    pthread_atfork(nullptr, nullptr, &fresh_pool_in_child);
#endif
  }
  PoolLifetime(const PoolLifetime&) = delete;
  PoolLifetime& operator=(const PoolLifetime&) = delete;
  ~PoolLifetime() {
    stored_pool().retire();
  }
};

Pool& pool() {
  static PoolLifetime lifetime;
  return stored_pool();
}

#if defined(_WIN32)
DWORD WINAPI worker_entry(void* module) {
  pool().work();
  // Drops this worker's reference without returning into the module, which
  // may be unmapped the moment the reference goes.
  FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
}
#endif

}  // namespace

void run_on_pool(const PoolTasks& tasks) {
  if (tasks.count <= 0) return;
  if (tasks.count == 1) {
    tasks.run(tasks.context, 0);
    return;
  }
  pool().run(tasks);
}

int pool_workers() {
  return pool().workers();
}

}  // namespace sorvenat
