// The decomposition through the module file and the stand-in host, as MATLAB
// calls it: lambda = sorvenat(d, z, rho) or [lambda, Q] = sorvenat(d, z, rho).
#pragma once

#include "decomposition_checks.h"

namespace sorvenat::reliability {

// Any host fault (guard zone, changed input, stray output slot) or raised
// error fails the running test.
Decomposition solve_with_module(const SecularProblem& problem, bool vectors);

}  // namespace sorvenat::reliability
