// The ways sorvenat-run drives the module. Each returns the exit status.
#pragma once

#include <istream>

#include "loader.h"

namespace sorvenat::run {

// Built-in example with everything printed and the decomposition checked.
int run_demo(host::Module& module);
// d, z and rho as decimal numbers, one vector per line; MATLAB-pasteable output.
int run_problem(host::Module& module, std::istream& in, bool want_vectors);
// Lines NLHS N RHO D_1..D_N Z_1..Z_N in hex, one output line each.
int run_batch(host::Module& module, std::istream& in);

// Reports an error the module raised, with its identifier, on standard error.
void report_error(const host::CallResult& result);
// Reports host faults (guard zones, changed inputs, ...); true if there were any.
bool report_faults(const host::CallResult& result);

}  // namespace sorvenat::run
