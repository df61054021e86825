// The decomposition through the module file and the stand-in host, as MATLAB
// calls it: lambda = sorvenat(d, z, rho) or [lambda, Q] = sorvenat(d, z, rho).
#pragma once

#include <string>
#include <vector>

#include "tests/reliability/decomposition_checks.h"

namespace sorvenat::reliability {

// One call as it came back: an error, or the outputs it assigned.
struct ModuleCall {
  bool raised = false;
  std::string identifier;  // of the raised error
  std::string message;
  std::vector<std::string> faults;  // host faults: guard zones, changed inputs, ...
  bool complete = false;            // every requested output assigned
  Decomposition result;             // lambda, and Q when vectors were asked for
};

// The module is not re-entrant: calls from several threads are taken one at
// a time.
ModuleCall call_module(const SecularProblem& problem, bool vectors);

// Any host fault (guard zone, changed input, stray output slot) or raised
// error fails the running test.
Decomposition solve_with_module(const SecularProblem& problem, bool vectors);

}  // namespace sorvenat::reliability
