// An a-posteriori check of the eigenvectors: the residual ||A u - lambda u||
// of every column, in O(n) per column without forming A. It catches finite
// vectors that lost their digits to under- or overflow. See
// docs/numerics.md, "Residual check".
#pragma once

#include <atomic>

#include "driver/column_check.h"
#include "solver/types.h"

namespace sorvenat::guard {

// The bound on ||A u - lambda u|| / (||A|| ||u||), in units of m*eps: its
// rounding in double adds at most about 2 m eps, so results that pass are
// within 10 m eps, the accuracy promised for the eigenvectors.
inline constexpr double kResidualBound = 8.0;

// For d(1..m), z(1..m), rho of the problem solved, its eigenvalues
// lambda(1..m) (finite, ascending) and eigenvectors q (m-by-m, leading
// dimension m, any column scaling): true when every column is non-zero and
// its residual within the bound, ||A|| taken as max(|lambda_1|, |lambda_m|).
// With `normalise`, each column that passes is left at unit length (its
// norm is the one the check forms anyway, without overflow).
bool residuals_within_bound(int threads, index_t m, const double* d, const double* z, double rho,
                            const double* lambda, double* q, bool normalise = false);

// The same check for one column u (m entries, any scaling) of the
// eigenvalue lambda, ||A|| taken as norm_a: its residual within
// kResidualBound m eps norm_a ||u||.
bool column_residual_within_bound(index_t m, const double* d, const double* z, double rho,
                                  double lambda, const double* column, double norm_a);

// The same check (without normalising), one column at a time as the
// assembly's threads finish them (ColumnCheck): sound() once every column
// has been handed over. d, z, rho and lambda as above; lambda is read only
// once the columns come, when it is final.
class ResidualColumns final : public ColumnCheck {
 public:
  ResidualColumns(index_t m, const double* d, const double* z, double rho, const double* lambda)
      : m_(m), d_(d), z_(z), rho_(rho), lambda_(lambda) {}
  void column(index_t j, double* q_column) override;
  bool sound() const { return sound_.load(std::memory_order_relaxed); }

 private:
  index_t m_;
  const double* d_;
  const double* z_;
  double rho_;
  const double* lambda_;
  std::atomic<bool> sound_{true};
};

}  // namespace sorvenat::guard
