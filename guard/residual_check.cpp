#include "guard/residual_check.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>

#include "driver/parallel_for.h"
#include "guard/power_of_two.h"
#include "solver/constants.h"

namespace sorvenat::guard {
namespace {

// Columns handed out to a thread at a time.
constexpr index_t kColumnsPerTask = 16;

// Entries of a column whose largest magnitude lies in [2^-300, 2^300] are
// used as they are: their squares, and their products with d, lambda and
// rho*z (all of order ||A|| or below it), stay far inside the range.
constexpr double kPlainColumnLow = 0x1p-300;
constexpr double kPlainColumnHigh = 0x1p300;

struct ColumnSums {
  double largest;
  double length_squared;
  double projection;  // z'q
};

// In order, one chain of additions per sum: the length of a column that is
// normalised, and so its bits, are those of this order.
ColumnSums column_sums(index_t m, const double* z, const double* column, double scale) {
  ColumnSums sums{0.0, 0.0, 0.0};
  for (index_t i = 0; i < m; ++i) {
    const double u = column[i] * scale;
    const double magnitude = std::fabs(u);
    if (!(magnitude <= sums.largest)) sums.largest = magnitude;  // a NaN is kept, and fails
    sums.length_squared += u * u;
    sums.projection += z[i] * u;
  }
  return sums;
}

double residual_squared_sum(index_t m, const double* d, const double* z, double lambda,
                            const double* column, double scale, double weight) {
  double residual_squared = 0.0;
  for (index_t i = 0; i < m; ++i) {
    // (d_i - lambda_j) first: the diagonal part is formed without
    // cancelling against the rank-one part.
    const double r = (d[i] - lambda) * (column[i] * scale) + weight * z[i];
    residual_squared += r * r;
  }
  return residual_squared;
}

// The same sums in four interleaved parts, for columns that are only
// checked: one chain of additions waits out the adder's latency on every
// element, four keep it busy. Their rounding differs by a few units of m*eps
// relative, far below the bound, and nothing returned depends on it.
constexpr int kParts = 4;

ColumnSums column_sums_in_parts(index_t m, const double* z, const double* column, double scale) {
  double largest[kParts] = {};
  double length_squared[kParts] = {};
  double projection[kParts] = {};
  index_t i = 0;
  for (; i + kParts <= m; i += kParts) {
    for (int p = 0; p < kParts; ++p) {
      const double u = column[i + p] * scale;
      const double magnitude = std::fabs(u);
      if (!(magnitude <= largest[p])) largest[p] = magnitude;
      length_squared[p] += u * u;
      projection[p] += z[i + p] * u;
    }
  }
  for (; i < m; ++i) {
    const double u = column[i] * scale;
    const double magnitude = std::fabs(u);
    if (!(magnitude <= largest[0])) largest[0] = magnitude;
    length_squared[0] += u * u;
    projection[0] += z[i] * u;
  }
  ColumnSums sums{0.0, 0.0, 0.0};
  for (int p = 0; p < kParts; ++p) {
    if (!(largest[p] <= sums.largest)) sums.largest = largest[p];
    sums.length_squared += length_squared[p];
    sums.projection += projection[p];
  }
  return sums;
}

double residual_squared_in_parts(index_t m, const double* d, const double* z, double lambda,
                                 const double* column, double scale, double weight) {
  double parts[kParts] = {};
  index_t i = 0;
  for (; i + kParts <= m; i += kParts) {
    for (int p = 0; p < kParts; ++p) {
      const double r = (d[i + p] - lambda) * (column[i + p] * scale) + weight * z[i + p];
      parts[p] += r * r;
    }
  }
  for (; i < m; ++i) {
    const double r = (d[i] - lambda) * (column[i] * scale) + weight * z[i];
    parts[0] += r * r;
  }
  return (parts[0] + parts[1]) + (parts[2] + parts[3]);
}

// Column j of q: non-zero, finite, and within the bound. Two passes over the
// column: its sums, then its residual.
bool column_within_bound(index_t m, const double* d, const double* z, double rho, double lambda,
                         double* column, double bound, bool normalise) {
  const auto sums_of = normalise ? &column_sums : &column_sums_in_parts;
  ColumnSums sums = sums_of(m, z, column, 1.0);
  if (!(sums.largest > 0.0 && sums.largest <= std::numeric_limits<double>::max())) return false;
  double scale = 1.0;
  if (!(sums.largest >= kPlainColumnLow && sums.largest <= kPlainColumnHigh)) {
    // A power of two that brings the largest entry into [1, 2): exact, so
    // that nothing overflows and the column is not lost to underflow.
    scale = power_of_two(-exponent_of(sums.largest));
    sums = sums_of(m, z, column, scale);
  }
  const double weight = rho * sums.projection;
  const double residual_squared = (normalise ? &residual_squared_sum : &residual_squared_in_parts)(
      m, d, z, lambda, column, scale, weight);
  const double length = std::sqrt(sums.length_squared);
  if (!(std::sqrt(residual_squared) <= bound * length)) return false;
  if (normalise) {
    for (index_t i = 0; i < m; ++i) column[i] = (column[i] * scale) / length;
  }
  return true;
}

// The bound on ||A u - lambda u|| for ||u|| = 1 and ||A|| = norm_a, in
// rounding units eps ||A|| + 2^-1074: where ||A|| lies in the subnormals,
// the spacing of the doubles, not eps ||A||, is what every rounding of the
// residual can reach.
double residual_bound_of(index_t m, double norm_a) {
  return kResidualBound * static_cast<double>(m) * (kEpsilon * norm_a + 0x1p-1074);
}

double residual_bound(index_t m, const double* lambda) {
  const double first = std::fabs(lambda[0]);
  const double last = std::fabs(lambda[m - 1]);
  return residual_bound_of(m, first > last ? first : last);
}

}  // namespace

bool column_residual_within_bound(index_t m, const double* d, const double* z, double rho,
                                  double lambda, const double* column, double norm_a) {
  // (Without normalising, the column is only read.)
  const double bound = residual_bound_of(m, norm_a);
  return column_within_bound(m, d, z, rho, lambda, const_cast<double*>(column), bound, false);
}

void ResidualColumns::column(index_t j, double* q_column) {
  if (!sound()) return;
  if (!column_within_bound(m_, d_, z_, rho_, lambda_[j], q_column, residual_bound(m_, lambda_),
                           false)) {
    sound_.store(false, std::memory_order_relaxed);
  }
}

bool residuals_within_bound(int threads, index_t m, const double* d, const double* z, double rho,
                            const double* lambda, double* q, bool normalise) {
  if (m == 0) return true;
  const double bound = residual_bound(m, lambda);

  // The columns are independent: shared out over at most `threads`.
  const index_t tasks = (m + kColumnsPerTask - 1) / kColumnsPerTask;
  std::atomic<index_t> next{0};
  std::atomic<bool> sound{true};
  parallel_for(threads < tasks ? threads : static_cast<int>(tasks), [&](int) {
    for (index_t t = next.fetch_add(1); t < tasks && sound.load(std::memory_order_relaxed);
         t = next.fetch_add(1)) {
      const index_t end = (t + 1) * kColumnsPerTask < m ? (t + 1) * kColumnsPerTask : m;
      for (index_t j = t * kColumnsPerTask; j < end; ++j) {
        double* column = q + static_cast<std::ptrdiff_t>(j) * m;
        if (!column_within_bound(m, d, z, rho, lambda[j], column, bound, normalise)) {
          sound.store(false, std::memory_order_relaxed);
          return;
        }
      }
    }
  });
  return sound.load();
}

}  // namespace sorvenat::guard
