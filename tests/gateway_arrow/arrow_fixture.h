// Calls of sorvenat_arrow and sorvenat_eig with real or complex z, and the
// dense judgement of their answers (Eigen's solver and products in long
// double).
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "host/loader.h"
#include "tests/support/module_calls.h"

namespace sorvenat::test {

using host::ArrayValue;
using host::CallResult;
using Complex = std::complex<double>;

CallResult call_arrow(int nlhs, const std::vector<ArrayValue>& inputs);
CallResult call_eig(int nlhs, const std::vector<ArrayValue>& inputs);

// A complex column of re + i*im.
ArrayValue complex_column(const std::vector<Complex>& values);
// A char row ('accurate').
ArrayValue char_row(const char* text);

// The elements of an output as complex numbers (imaginary parts 0 for a
// real one).
std::vector<Complex> complex_elements(const ArrayValue& value);

// The matrix of a page, column-major, order m: the arrowhead
// [diag(d) z; z^H alpha] or diag(d) + rho z z^H.
std::vector<Complex> arrowhead_matrix(const std::vector<double>& d, const std::vector<Complex>& z,
                                      double alpha);
std::vector<Complex> rank_one_matrix(const std::vector<double>& d, const std::vector<Complex>& z,
                                     double rho);

// The sizes the bounds refer to: max(max|d|, |alpha|) + ||z|| and
// max|d| + |rho| ||z||^2.
double arrow_norm(const std::vector<double>& d, const std::vector<Complex>& z, double alpha);
double rank_one_norm(const std::vector<double>& d, const std::vector<Complex>& z, double rho);

// lambda (m, ascending) and Q (m-by-m) of the Hermitian matrix a (m-by-m):
// every eigenvalue within 16 u ||A|| of the dense solver's in long double,
// max|Q^H Q - I| within 10 m u and every residual
// ||A q_j - lambda_j q_j|| within 10 m u ||A||, u = 2^-53, ||A|| = norm_a.
void expect_decomposition(const std::vector<Complex>& a, double norm_a,
                          const std::vector<double>& lambda, const std::vector<Complex>& q);

}  // namespace sorvenat::test
