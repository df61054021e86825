// eig(diag(d) + rho*z*z') to full relative accuracy: every eigenvalue, and
// every entry of every unit eigenvector, accurate relative to itself, for the
// data as given (no rounding of d, z or rho before the roots are found).
//
// The steps of the normwise path that round the data are left out: z is not
// normalised, no weight is deflated and no pole folded at a tolerance
// relative to ||A||. What is deflated is exact: a zero weight gives its pole
// with a unit vector, a run of equal poles gives g - 1 copies of the pole and
// keeps one pole whose weight is the exact sum of the squares (double-double,
// accurate_roots.h). The data are scaled by powers of two, which is exact.
// The normwise roots (origin_assembly.h) only serve as starts; each root is
// then finished as pole + offset (accurate_roots.h) and its vector formed
// entry by entry (accurate_vectors.h).
//
// Bound: with kappa_i the condition of root i's offset (accurate_roots.h)
// below 1/(n eps), each eigenvalue is within about (1 + 7 min(kappa_i, 8))
// eps of itself in the worst case, each entry of each unit vector within
// about (10 + 7 min(kappa_i, 8)) eps, neither growing with n; observed
// errors are 1 to 10 eps. A weight whose squares fall below the normal range
// (|z_j| below about 2^-511 max|z|) keeps no pole: its eigenpair is the
// first-order limit (the pole, and a vector whose tiny entries doubles
// hold), its rows keep their entries in the roots' vectors. Every root's
// vector is checked by its residual; a failure, like data beyond what
// doubles resolve relatively, hands the problem to the normwise path.
//
// Cost: the normwise roots, one plain evaluation of f per root (O(n^2) in
// all) and, for the roots whose terms cancel, one or two in double-double;
// the vectors n^2 divisions. Memory O(n) beside Q.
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
