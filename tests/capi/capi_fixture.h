// Helpers of the C API tests: the two module files (to hold the C functions
// to the MATLAB functions' bits and identifiers), the committed reference
// lines, bit patterns.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "loader.h"

namespace sorvenat::test {

using host::ArrayValue;
using host::CallResult;

// A call of the module sorvenat or sorvenat_eig with d and z as columns and
// rho a scalar; host faults fail the test.
CallResult call_sorvenat(int nlhs, const std::vector<double>& d, const std::vector<double>& z,
                         double rho);
CallResult call_sorvenat_eig(int nlhs, const std::vector<double>& d, const std::vector<double>& z,
                             double rho);

// The elements of output k (0-based) of a call that succeeded.
std::vector<double> output(const CallResult& result, std::size_t k);

// One line of tests/data/vectors/eigen_update.txt or tests/data/eig_batch.txt:
// FLAG N RHO D_1..D_N Z_1..Z_N | L_1..L_N [| Q_11..Q_NN ...]. FLAG is
// eigen_update's want_vectors (1 = vectors) or the module call's nlhs
// (>= 2 = vectors).
struct ReferenceCase {
  int flag = 0;
  int n = 0;
  double rho = 0.0;
  std::vector<double> d, z, lambda, q;
};
std::vector<ReferenceCase> reference_cases(const std::string& path);

std::vector<std::uint64_t> bits(const std::vector<double>& x);

}  // namespace sorvenat::test
