// The sorvenat_eig module file, opened once for all tests, and helpers to
// call it and to judge its answers against the dense solver.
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

// A call through the module; host faults (guard zones, changed inputs,
// misuse of the array library) fail the test.
CallResult call_eig(int nlhs, const std::vector<ArrayValue>& inputs,
                    const host::CallOptions& options = {});

// d and z as columns, rho a scalar.
std::vector<ArrayValue> eig_problem(std::vector<double> d, std::vector<double> z, double rho);

// A char row, as MATLAB makes 'text' (the option of sorvenat_eig among them).
ArrayValue char_row(const std::string& text);

// eig_problem with the option 'accurate' as its fourth input.
std::vector<ArrayValue> accurate_problem(std::vector<double> d, std::vector<double> z, double rho);

using sorvenat::testing::bits;

// max|d| + |rho|*||z||^2, the size of A the accuracy bounds refer to.
double matrix_norm(const std::vector<double>& d, const std::vector<double>& z, double rho);

// Checks lambda (n) and, when q is not empty, Q (n-by-n, column-major)
// against A = diag(d) + rho*z*z': ascending eigenvalues within 16 eps ||A||
// of the dense solver's (allowed its own 8 eps ||A|| on top; eps = 2^-52
// here), and, through sorvenat-run's decomposition checker, max|Q'Q - I| and
// the residuals ||A q_j - lambda_j q_j|| / ||A|| within 10 n eps with
// eps = 2^-53, the unit of every decomposition figure of the project.
void expect_accurate(const std::vector<double>& d, const std::vector<double>& z, double rho,
                     const std::vector<double>& lambda, const std::vector<double>& q);

}  // namespace sorvenat::test
