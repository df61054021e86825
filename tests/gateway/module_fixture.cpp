/*
 * Solves one problem by two routes, so that tests can compare them: through the built module at
 * SORVENAT_MODULE_PATH, and by calling reference::eigen_update with buffers sized here.
 */
#include "tests/gateway/module_fixture.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "tools/batch/reference_routines.h"

namespace sorvenat::test {

CallResult call_module(int nlhs, const std::vector<ArrayValue>& inputs,
                       const host::CallOptions& options) {
  return sorvenat::testing::call_module_file(SORVENAT_MODULE_PATH, nlhs, inputs, options);
}

std::vector<ArrayValue> problem(std::vector<double> d, std::vector<double> z, double rho) {
  return sorvenat::testing::column_inputs(std::move(d), std::move(z), rho);
}

DirectResult call_driver(bool want_vectors, const std::vector<double>& d, std::vector<double> z,
                         double rho) {
  const index_t n = static_cast<index_t>(d.size());
  const index_t flag = want_vectors ? 1 : 0;
  // Without vectors the leading dimension is 1, q gets a single element so that its pointer is
  // valid, and work shrinks from n*n to n (from 9 to 3 for n = 3).
  const index_t ld = want_vectors ? n : 1;
  const std::size_t size = d.size();
  DirectResult result;
  result.lambda.assign(size, 0.0);
  result.q.assign(want_vectors ? size * size : 1, 0.0);
  std::vector<double> work(want_vectors ? size * size : size, 0.0);
  reference::eigen_update(CallContext{}, &flag, &n, result.lambda.data(), work.data(), &ld, &rho,
                          d.data(), z.data(), result.q.data(), &ld);
  // The lone element held no result, so callers see an empty q.
  if (!want_vectors) result.q.clear();
  return result;
}

}  // namespace sorvenat::test
