// The decomposition straight from the driver, on private copies of the data.
#pragma once

#include "tests/reliability/decomposition_checks.h"

namespace sorvenat::reliability {

Decomposition solve_with_driver(const SecularProblem& problem, bool vectors);

}  // namespace sorvenat::reliability
