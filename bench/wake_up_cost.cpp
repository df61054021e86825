// Each task marks that it ran, so that a batch ends only once every task
// has been claimed and run: the batch's time is what the threads cost a
// call that hands them work. Before an asleep batch the caller sleeps well
// past the workers' spinning spell, so that every worker has to be woken.
#include "bench/wake_up_cost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "driver/parallel_for.h"

namespace sorvenat::bench {
namespace {

double median_batch_us(int threads, bool asleep) {
  constexpr int kBatches = 101;
  std::vector<double> us;
  std::atomic<int> ran{0};
  parallel_for(threads, [&](int) { ran.fetch_add(1, std::memory_order_relaxed); });
  for (int b = 0; b < kBatches; ++b) {
    if (asleep) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = std::chrono::steady_clock::now();
    parallel_for(threads, [&](int) { ran.fetch_add(1, std::memory_order_relaxed); });
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  std::nth_element(us.begin(), us.begin() + kBatches / 2, us.end());
  return us[kBatches / 2];
}

}  // namespace

std::vector<WakeUpCost> wake_up_costs(int max_threads) {
  std::vector<WakeUpCost> out;
  for (int threads = 1;; threads = std::min(threads * 2, max_threads)) {
    out.push_back({threads, median_batch_us(threads, false), median_batch_us(threads, true)});
    if (threads == max_threads) break;
  }
  return out;
}

}  // namespace sorvenat::bench
