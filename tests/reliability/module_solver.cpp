/*
 * Passes a problem to the module as two columns and a scalar and copies back what it returned.
 * call_module records errors, host faults and unassigned outputs as plain data for the caller to
 * judge, while solve_with_module turns the same findings into failures of the running test.
 */
#include "tests/reliability/module_solver.h"

#include <gtest/gtest.h>

#include <mutex>

#include "host/loader.h"

namespace sorvenat::reliability {
namespace {

host::Module& module() {
  return host::module_kept_open(SORVENAT_MODULE_PATH);
}

}  // namespace

ModuleCall call_module(const SecularProblem& problem, bool vectors) {
  const std::vector<host::ArrayValue> inputs = {host::ArrayValue::column(problem.d),
                                                host::ArrayValue::column(problem.z),
                                                host::ArrayValue::scalar(problem.rho)};
  // Static, so all callers share it. The lock covers only the module call; inputs and results are
  // local to each caller.
  static std::mutex one_call_at_a_time;
  host::CallResult call;
  {
    const std::lock_guard<std::mutex> lock(one_call_at_a_time);
    call = module().call(vectors ? 2 : 1, inputs);
  }
  ModuleCall out;
  out.raised = call.raised;
  out.identifier = call.identifier;
  out.message = call.message;
  out.faults = call.faults;
  // After an error the result stays empty and complete stays false.
  if (call.raised) return out;
  const std::size_t wanted = vectors ? 2 : 1;
  // The count is checked first, so the loop never indexes past the outputs; it stops at the first
  // one left unassigned.
  out.complete = call.outputs.size() >= wanted;
  for (std::size_t k = 0; k < wanted && out.complete; ++k)
    out.complete = call.outputs[k].has_value();
  // Whatever was assigned is copied even when the answer is incomplete, which lets
  // solve_with_module tell a missing lambda from a missing Q.
  if (!call.outputs.empty() && call.outputs[0]) out.result.lambda = call.outputs[0]->real;
  if (vectors && call.outputs.size() >= 2 && call.outputs[1]) out.result.q = call.outputs[1]->real;
  return out;
}

Decomposition solve_with_module(const SecularProblem& problem, bool vectors) {
  const ModuleCall call = call_module(problem, vectors);
  // These failures are non-fatal and execution goes on; after a raised error the caller gets an
  // empty decomposition, which check_family then rejects by its size.
  for (const auto& fault : call.faults) ADD_FAILURE() << "host fault: " << fault;
  if (call.raised) {
    ADD_FAILURE() << "the module raised " << call.identifier << ": " << call.message;
    return {};
  }
  if (!call.complete) ADD_FAILURE() << (call.result.lambda.empty() ? "no lambda" : "no Q");
  return call.result;
}

}  // namespace sorvenat::reliability
