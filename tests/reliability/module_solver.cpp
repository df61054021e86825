#include "module_solver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "loader.h"

namespace sorvenat::reliability {
namespace {

host::Module& module() {
  static const std::unique_ptr<host::Module> opened = [] {
    std::string why;
    auto m = host::Module::open(SORVENAT_MODULE_PATH, why);
    if (!m) std::fprintf(stderr, "cannot open %s: %s\n", SORVENAT_MODULE_PATH, why.c_str());
    return m;
  }();
  if (!opened) std::abort();
  return *opened;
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
