// What sorvenat-run prints of a solved problem: MATLAB statements a user can
// paste, or name: value lines.
#pragma once

#include <vector>

#include "host/loader.h"
#include "tools/run/decomposition_check.h"
#include "tools/run/progress.h"

namespace sorvenat::run {

struct SolvedProblem {
  const std::vector<double>& d;
  const std::vector<double>& z;
  const std::vector<double>& rho;  // one element for a valid problem (alpha for the arrowhead)
  const host::CallResult& result;  // a clean call: outputs[0] lambda, outputs[1] Q
  int outputs;
  bool arrowhead = false;  // [diag(d) z; z' alpha] of order n + 1
};

// d, z, rho, lambda and (with two outputs) Q, with 17 significant digits.
void print_statements(const SolvedProblem& problem, Progress& progress);
// The check as MATLAB comments, ending in "decomposition correct" or
// "DECOMPOSITION CHECK FAILED".
void print_check(const DecompositionCheck& check, const SolvedProblem& problem);
// n, outputs, seconds, peak_array_bytes and, when check is given, its
// figures; then the check's result (none without a check).
void print_summary(const SolvedProblem& problem, const DecompositionCheck* check);

}  // namespace sorvenat::run
