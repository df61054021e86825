// eig(diag(d) + rho*z*z') for any real d, z and rho: ascending eigenvalues
// and, on request, orthonormal eigenvectors.
//
// Method: d sorted (stably, the permutation kept); for rho < 0 the negated
// problem, lambda(diag(d) + rho zz') = -lambda(diag(-d) + |rho| zz'), with
// its order reversed; rho = 0 or z = 0 is diag(d) itself. Otherwise zero and
// negligible weights are deflated and equal or close poles folded by plane
// rotations, at a tolerance relative to ||A|| = max|d| + |rho| ||z||^2 that
// keeps every residual within eps ||A|| (negligible_weights.h,
// close_poles.h); the reduced problem (strictly ascending poles, non-zero
// weights, rho > 0, z at unit length, A scaled by a power of four) goes to
// the secular solver, whose eigenvectors are checked by their residuals,
// then normalised, rotated back and put in the caller's row order.
//
// With EigAccuracy::kRelative the sort and the sign flip are the same, and
// the sorted problem goes to accurate_eig.h instead: no deflation or folding
// at a tolerance, every eigenvalue and vector entry to full relative
// accuracy.
//
// Cost: O(n log n) for the sort and the deflation, O(n^2) for the roots and
// for the eigenvectors, which are formed from where each root was found
// (origin_assembly.h): memory O(n) beside Q when ldq = n, n^2 + O(n)
// otherwise.
#pragma once

#include <cstddef>
#include <span>

#include "driver/call_context.h"
#include "solver/types.h"

namespace sorvenat {

enum class EigStatus {
  kOk,
  kNotFinite,         // a NaN or Inf in d, z or rho
  kSizeMismatch,      // d and z of different lengths, or outputs too short
  kNotRepresentable,  // |rho| * ||z||^2 overflows: A itself is not a double matrix
  kOutOfRange,        // results that could not be made sound (none known)
};

// kRelative: every eigenvalue and every entry of every eigenvector to full
// relative accuracy for the data as given (accurate_eig.h); kNormwise: the
// bounds relative to ||A|| above, at less cost.
enum class EigAccuracy { kNormwise, kRelative };

// lambda (n) receives the eigenvalues in ascending order. With q non-null,
// q (n columns of ldq >= n) receives orthonormal eigenvectors: column j
// belongs to lambda_j, row i to d_i as given. d and z are only read.
// Reentrant. May throw std::bad_alloc.
EigStatus rank_one_eig(const CallContext& context, std::span<const double> d,
                       std::span<const double> z, double rho, std::span<double> lambda, double* q,
                       std::ptrdiff_t ldq, EigAccuracy accuracy = EigAccuracy::kNormwise);

}  // namespace sorvenat
