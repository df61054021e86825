/*
 * Writes progress to standard error in a form the constructor fixes once. The caller pushes
 * fractions through report, while while_running counts seconds from a helper thread; both ask
 * shown_now whether a running count may appear yet and print through write_line. mutex_ guards the
 * phase, the last step and the writing, and a second mutex, local to while_running, guards the
 * flag that stops the helper.
 */
#include "tools/run/progress.h"

#include <condition_variable>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace sorvenat::run {

bool is_terminal(std::FILE* stream) {
#ifdef _WIN32
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

Progress::Progress(bool asked)
    : form_(is_terminal(stderr) ? Form::kTerminal
            : asked             ? Form::kLines
                                : Form::kOff),
      quiet_start_(!asked),
      start_(std::chrono::steady_clock::now()) {}

bool Progress::shown_now() const {
  if (form_ == Form::kOff) return false;
  if (form_ == Form::kLines || !quiet_start_) return true;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  return elapsed.count() >= kQuietSeconds;
}

// The terminal form rewrites its line (padded, to cover a longer one) and
// ends it when the phase ends; the lines form writes whole lines.
void Progress::write_line(const std::string& text, bool final) {
  if (form_ == Form::kTerminal) {
    std::fprintf(stderr, "\r%-40s%s", text.c_str(), final ? "\n" : "");
    line_open_ = !final;
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  std::fflush(stderr);
}

void Progress::report(const char* phase, double fraction) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (phase_ != phase) {
    phase_ = phase;
    last_step_ = -1;
  }
  // last_step_ stays untouched while silent, so the first report after the quiet time is written.
  if (!shown_now()) return;
  const int percent = static_cast<int>(100.0 * fraction);
  const int step = form_ == Form::kTerminal ? percent : percent / 10;
  // In the lines form 0.40 and 0.47 both give step 4, so only the first is written. A fraction of
  // 1 passes regardless, because it ends the terminal line.
  if (step == last_step_ && fraction < 1.0) return;
  last_step_ = step;
  write_line(phase_ + ": " + std::to_string(percent) + "%", fraction >= 1.0);
}

void Progress::while_running(const char* phase, const std::function<void()>& work) {
  if (form_ == Form::kOff) {
    work();
    return;
  }
  std::mutex mutex;
  std::condition_variable finished_signal;
  bool finished = false;
  bool told = false;
  const auto start = std::chrono::steady_clock::now();
  std::thread ticker([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (int seconds = 1;; ++seconds) {
      // Each deadline counts from start, not from the last tick, so time spent writing adds no
      // drift.
      if (finished_signal.wait_until(lock, start + std::chrono::seconds(seconds),
                                     [&] { return finished; }))
        return;
      const std::lock_guard<std::mutex> write_lock(mutex_);
      if (!shown_now()) continue;
      write_line(std::string(phase) + ": " + std::to_string(seconds) + " s", false);
      told = true;
    }
  });
  work();
  {
    // Set under the mutex, or the change could fall between the helper's test and its sleep and
    // the wake-up be lost until the next tick.
    const std::lock_guard<std::mutex> lock(mutex);
    finished = true;
  }
  finished_signal.notify_one();
  ticker.join();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const std::lock_guard<std::mutex> write_lock(mutex_);
  // A terminal phase that showed no count ends without a line.
  if (told || form_ == Form::kLines) {
    char text[64];
    std::snprintf(text, sizeof text, "%s: done in %.2f s", phase, took.count());
    write_line(text, true);
  }
}

}  // namespace sorvenat::run
