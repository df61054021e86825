// What a batch of the worker pool costs before any work is done: the time
// from the caller's parallel_for to the end of a batch of empty tasks, with
// the workers still spinning from the last batch and with them asleep.
#pragma once

#include <vector>

namespace sorvenat::bench {

struct WakeUpCost {
  int threads;
  double spinning_us;  // median batch, the workers spinning
  double asleep_us;    // median batch, the workers asleep
};

// For 1, 2, 4, ... and max_threads threads.
std::vector<WakeUpCost> wake_up_costs(int max_threads);

}  // namespace sorvenat::bench
