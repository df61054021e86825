// eig(A) for the real symmetric arrowhead A = [diag(d) z; z' alpha] of order
// n + 1: ascending eigenvalues and, on request, orthonormal eigenvectors.
//
// Normwise: sigma I - A, for a shift sigma above the spectrum by its width,
// has the inverse diag(1/(sigma - d), 0) + u u'/s, u = [z/(sigma - d); 1],
// s = sigma - alpha - sum_j z_j^2/(sigma - d_j) > 0: a rank-one problem of
// order n + 1 with the same eigenvectors and eigenvalues 1/(sigma - lambda),
// ascending with lambda (docs/numerics.md, "The arrowhead and the Hermitian
// problems"). rank_one_eig solves it with its deflation, close-pole
// rotations, recomputed weights and residual checks; sigma - 1/mu is then
// only the start of each eigenvalue, which is finished on the arrowhead's
// own equation (the inverse would carry the solver's error times
// (sigma - lambda)^2).
//
// With EigAccuracy::kRelative the roots of alpha - lambda - sum_j z_j^2 /
// (d_j - lambda) are finished against their nearest pole (accurate/), each
// vector entry z_j / (d_j - lambda) (and -1) formed from the split root.
#pragma once

#include <cstddef>
#include <span>

#include "eig/rank_one_eig.h"

namespace sorvenat {

// d, z of n elements (d in any order, repeats; z with zeros), alpha any
// finite value. lambda (n + 1) receives the eigenvalues ascending; with q
// non-null, q (n + 1 columns of ldq >= n + 1) unit eigenvectors, column j
// belonging to lambda_j, row i < n to d_i as given and row n to alpha.
// Reentrant. May throw std::bad_alloc.
EigStatus arrowhead_eig(const CallContext& context, std::span<const double> d,
                        std::span<const double> z, double alpha, std::span<double> lambda,
                        double* q, std::ptrdiff_t ldq,
                        EigAccuracy accuracy = EigAccuracy::kNormwise);

}  // namespace sorvenat
