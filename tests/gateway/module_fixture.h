// The module file, opened once for all tests, and helpers to call it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/loader.h"
#include "tests/support/module_calls.h"

namespace sorvenat::test {

using host::ArrayValue;
using host::CallResult;

// A call through the module; host faults (guard zones, changed inputs, ...)
// fail the test.
CallResult call_module(int nlhs, const std::vector<ArrayValue>& inputs,
                       const host::CallOptions& options = {});

// The three inputs d (column), z (column) and rho.
std::vector<ArrayValue> problem(std::vector<double> d, std::vector<double> z, double rho);

// What eigen_update itself returns for the same data (flag 1 or 0).
struct DirectResult {
  std::vector<double> lambda, q;
};
DirectResult call_driver(bool want_vectors, const std::vector<double>& d, std::vector<double> z,
                         double rho);

using sorvenat::testing::bits;

}  // namespace sorvenat::test
