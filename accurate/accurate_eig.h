// eig(diag(d) + rho*z*z') to full relative accuracy: every eigenvalue, and
// every entry of every unit eigenvector, accurate relative to itself, for the
// data as given (only exact deflation and power-of-two scaling). Data beyond
// what doubles resolve relatively, or a failed residual check, hand the
// problem to the normwise path. Method, bound and cost: docs/accurate.md.
#pragma once

#include "driver/call_context.h"
#include "solver/types.h"

namespace sorvenat::accurate {

// ds (n) ascending, repeats allowed; zs (n) finite, not all zero; rho > 0
// with rho*||z||^2 finite. lambda (n) receives the eigenvalues ascending and,
// with q non-null, q (n-by-n, leading dimension n) unit eigenvectors, row r
// belonging to ds[r]. Returns false, with lambda and q unspecified, for data
// whose roots lie closer to their poles than doubles can resolve relative
// to the offset (pole gaps, or rho*z_j^2, below 2^-969 of ||A||, but for
// tiny weights whose limit holds) or whose vectors fail their residual
// check: the caller then takes the normwise path, whose eigenvalues are
// then as relatively accurate as doubles hold them (the poles to the last
// bit), though not the vectors' tiny entries. May throw std::bad_alloc.
bool accurate_sorted_eig(const CallContext& context, index_t n, const double* ds, const double* zs,
                         double rho, double* lambda, double* q);

}  // namespace sorvenat::accurate
