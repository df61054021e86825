#include "module_solver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "loader.h"

namespace sorvenat::reliability {
namespace {

host::Module& module() {
  return host::module_kept_open(SORVENAT_MODULE_PATH);
}

}  // namespace

Decomposition solve_with_module(const SecularProblem& problem, bool vectors) {
  const std::vector<host::ArrayValue> inputs = {host::ArrayValue::column(problem.d),
                                                host::ArrayValue::column(problem.z),
                                                host::ArrayValue::scalar(problem.rho)};
  const host::CallResult call = module().call(vectors ? 2 : 1, inputs);
  for (const auto& fault : call.faults) ADD_FAILURE() << "host fault: " << fault;
  Decomposition result;
  if (call.raised) {
    ADD_FAILURE() << "the module raised " << call.error_text();
    return result;
  }
  if (call.outputs.empty() || !call.outputs[0]) {
    ADD_FAILURE() << "no lambda";
    return result;
  }
  result.lambda = call.outputs[0]->real;
  if (vectors) {
    if (call.outputs.size() < 2 || !call.outputs[1]) {
      ADD_FAILURE() << "no Q";
      return result;
    }
    result.q = call.outputs[1]->real;
  }
  return result;
}

}  // namespace sorvenat::reliability
