// The module file, opened once for all tests, and helpers to call it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader.h"

namespace sorvenat::test {

using host::ArrayValue;
using host::CallResult;

host::Module& module();

// A call through the module that must be clean (no host fault).
CallResult call_module(int nlhs, const std::vector<ArrayValue>& inputs,
                       const host::CallOptions& options = {});

// The bit pattern of a double, for exact comparisons that also tell -0 from 0.
std::uint64_t bits(double x);

}  // namespace sorvenat::test
