// The ways sorvenat-run drives the module. Each returns the exit status.
#pragma once

#include <istream>
#include <vector>

#include "host/loader.h"
#include "tools/run/module_function.h"

namespace sorvenat::run {

struct ProblemOptions {
  ModuleFunction function = ModuleFunction::kSorvenat;
  bool want_vectors = false;  // two outputs, and the decomposition check
  bool summary = false;       // name: value lines instead of the arrays
  bool progress = false;      // progress on standard error even when it is no terminal
  bool accurate = false;      // sorvenat_eig's fourth input 'accurate'
};

// The inputs of one call: d and z as columns, rho as given, and with
// `accurate` the option 'accurate' as a char row.
std::vector<host::ArrayValue> call_inputs(const std::vector<double>& d,
                                          const std::vector<double>& z, host::ArrayValue rho,
                                          bool accurate);

// Built-in example with everything printed and the decomposition checked.
int run_demo(host::Module& module, ModuleFunction function);
// A problem file (see problem_text.h): MATLAB-pasteable output or a summary.
int run_problem(host::Module& module, std::istream& in, const ProblemOptions& options);
// Lines NLHS N RHO D_1..D_N Z_1..Z_N in hex, one output line each.
int run_batch(host::Module& module, std::istream& in, ModuleFunction function,
              bool accurate = false);

// sorvenat_update's problem file and batch lines (run_update.cpp).
int run_update_problem(host::Module& module, std::istream& in, const ProblemOptions& options);
int run_update_batch(host::Module& module, std::istream& in);

// Reports an error the module raised, with its identifier, on standard error.
void report_error(const host::CallResult& result);
// Reports host faults (guard zones, changed inputs, ...); true if there were any.
bool report_faults(const host::CallResult& result);

}  // namespace sorvenat::run
