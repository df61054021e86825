// Helpers of the C API tests: the module files (to hold the C functions
// to the MATLAB functions' bits and identifiers), the committed reference
// lines, bit patterns.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/loader.h"

namespace sorvenat::test {

using host::ArrayValue;
using host::CallResult;

// A call of the module sorvenat or sorvenat_eig with d and z as columns and
// rho a scalar; host faults fail the test.
CallResult call_sorvenat(int nlhs, const std::vector<double>& d, const std::vector<double>& z,
                         double rho);
CallResult call_sorvenat_eig(int nlhs, const std::vector<double>& d, const std::vector<double>& z,
                             double rho);

// sorvenat_eig(d, z, rho, 'accurate').
CallResult call_sorvenat_eig_accurate(int nlhs, const std::vector<double>& d,
                                      const std::vector<double>& z, double rho);

// One sorvenat_update problem: U0 n-by-n and V n-by-k column-major, one
// rho per term.
struct UpdateData {
  int n = 0;
  int k = 0;
  std::vector<double> lambda0, u0, v, rho;
};
// sorvenat_update(lambda0, U0, V, rho) with lambda0 a column, rho a row.
CallResult call_sorvenat_update(int nlhs, const UpdateData& data);

// The lines of tests/data/update_batch.txt: NLHS N K RHO_1..RHO_K L0 U0 V |
// L [| U], or "error IDENTIFIER".
struct UpdateReference {
  int nlhs = 0;
  UpdateData data;
  std::vector<double> lambda, u;
  std::string error;  // the identifier of a line that is an error, else empty
};
std::vector<UpdateReference> update_reference_cases(const std::string& path);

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
