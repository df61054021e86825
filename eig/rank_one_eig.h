// eig(diag(d) + rho*z*z') for any real d, z and rho: ascending eigenvalues
// and, on request, orthonormal eigenvectors. Sorts, flips the sign of
// rho < 0, deflates at a tolerance relative to ||A|| and hands the reduced
// problem to the secular solver (or, for kRelative, to accurate_eig.h).
// Method and cost: docs/numerics.md, "Any d, z and rho: rank_one_eig".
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
