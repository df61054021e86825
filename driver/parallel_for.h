// Runs task(t) for t = 0 .. count - 1, task 0 on the calling thread and the
// others on threads of their own, and waits for all of them. When a thread
// cannot be started, its task runs on the calling thread instead, so the work
// is always done.
#pragma once

#include <system_error>
#include <thread>
#include <vector>

namespace sorvenat {

template <class Task>
void parallel_for(int count, const Task& task) {
  std::vector<std::thread> threads;
  std::vector<int> not_started;
  if (count > 1) {
    try {
      threads.reserve(static_cast<std::size_t>(count - 1));
    } catch (...) {
    }
  }
  for (int t = 1; t < count; ++t) {
    try {
      threads.emplace_back([&task, t] { task(t); });
    } catch (...) {
      not_started.push_back(t);
    }
  }
  task(0);
  for (int t : not_started) task(t);
  for (auto& th : threads) th.join();
}

}  // namespace sorvenat
