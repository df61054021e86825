// Signs of life of a long run on standard error, so that a run of minutes
// does not look hung while standard output (the results, a pipe) stays
// clean. Three forms:
//
//   terminal  standard error is a terminal: one line rewritten in place
//             ("checking residuals: 40%"), shown once the run has taken
//             kQuietSeconds (with --progress, from the start)
//   lines     --progress and standard error is no terminal: a line at each
//             further tenth of a phase, from the start
//   off       otherwise: nothing is written
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

namespace sorvenat::run {

bool is_terminal(std::FILE* stream);

class Progress {
 public:
  static constexpr double kQuietSeconds = 2.0;

  explicit Progress(bool asked);

  // The fraction (0 to 1) of a phase that is done; a phase ends at 1.
  void report(const char* phase, double fraction);
  // Runs work, a phase of unknown length, and meanwhile tells from a helper
  // thread how many seconds it has taken ("solving: 12 s").
  void while_running(const char* phase, const std::function<void()>& work);

 private:
  enum class Form { kOff, kTerminal, kLines };

  bool shown_now() const;
  void write_line(const std::string& text, bool final);

  Form form_;
  bool quiet_start_;  // terminal form, not asked for: silent for kQuietSeconds
  std::chrono::steady_clock::time_point start_;
  std::mutex mutex_;
  std::string phase_;       // the phase of the last report
  int last_step_ = -1;      // its last percent (terminal) or tenth (lines) written
  bool line_open_ = false;  // terminal form: a line without its end is showing
};

}  // namespace sorvenat::run
