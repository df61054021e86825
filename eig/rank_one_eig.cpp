#include "eig/rank_one_eig.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <vector>

#include "accurate/accurate_eig.h"
#include "driver/execution_plan.h"
#include "driver/parallel_for.h"
#include "guard/guarded_update.h"
#include "guard/power_of_two.h"
#include "guard/rank_one_scaling.h"

namespace sorvenat {
namespace {

bool all_finite(std::span<const double> x) {
  return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

// Column j of the n-by-n q (leading dimension n), its rows put back in the
// caller's order (row order[r] of the result is row r of the column; order
// null: as they are), written to out (which may be the column itself).
// scratch: n doubles.
void put_rows_back(std::size_t n, const double* column, const index_t* order, double* out,
                   double* scratch) {
  if (order == nullptr) {
    if (out != column) std::copy(column, column + n, out);
    return;
  }
  for (std::size_t r = 0; r < n; ++r) scratch[order[r]] = column[r];
  std::copy(scratch, scratch + n, out);
}

// The eigenpairs of diag(ds) + rho zs zs' with ds ascending (repeats
// allowed), rho > 0: into lambda and, with vectors, q (n-by-n, ld n).
EigStatus solve_sorted(const CallContext& context, index_t n, const std::vector<double>& ds,
                       const std::vector<double>& zs, double rho, double* lambda, double* q,
                       EigAccuracy accuracy) {
  const bool vectors = q != nullptr;
  const bool trivial =
      rho == 0.0 || std::all_of(zs.begin(), zs.end(), [](double v) { return v == 0.0; });
  if (trivial) {
    // diag(d) itself.
    std::copy(ds.begin(), ds.end(), lambda);
    if (vectors) {
      std::fill(q, q + static_cast<std::ptrdiff_t>(n) * n, 0.0);
      for (index_t j = 0; j < n; ++j) q[static_cast<std::ptrdiff_t>(j) * n + j] = 1.0;
    }
    return EigStatus::kOk;
  }
  // The relative path, unless the data lie beyond what doubles resolve
  // relatively (accurate_eig.h): then the normwise one.
  if (accuracy == EigAccuracy::kRelative &&
      accurate::accurate_sorted_eig(context, n, ds.data(), zs.data(), rho, lambda, q)) {
    return EigStatus::kOk;
  }
  std::vector<double> d_work(ds.size()), z_work(zs.size());
  std::vector<double> work(std::max<std::size_t>(ds.size(), 4));
  guard::GuardedArrays a;
  a.n = n;
  a.want_vectors = vectors;
  a.d = ds.data();
  a.z = zs.data();
  a.rho = rho;
  a.d_work = d_work.data();
  a.z_work = z_work.data();
  a.lambda = lambda;
  a.q = q;
  a.work = work.data();
  a.lean_vectors = true;
  if (guard::deflating_eigen_update(context, a).found) return EigStatus::kOutOfRange;
  return EigStatus::kOk;
}

}  // namespace

EigStatus rank_one_eig(const CallContext& context, std::span<const double> d,
                       std::span<const double> z, double rho, std::span<double> lambda, double* q,
                       std::ptrdiff_t ldq, EigAccuracy accuracy) {
  const std::size_t size = d.size();
  if (z.size() != size || lambda.size() < size) return EigStatus::kSizeMismatch;
  if (q != nullptr && ldq < static_cast<std::ptrdiff_t>(size)) return EigStatus::kSizeMismatch;
  if (!all_finite(d) || !all_finite(z) || !std::isfinite(rho)) return EigStatus::kNotFinite;
  const index_t n = static_cast<index_t>(size);
  if (n == 0) return EigStatus::kOk;
  // rho = 0: A = diag(d), whatever z. Otherwise rho ||z||^2 must be a
  // double; where ||z|| itself overflows but the product does not, z is
  // brought to max|z| in [1, 2) by a power of two and rho takes its square
  // (the same matrix, but for weights below the range that the scaling
  // rounds, far below eps ||A||).
  std::vector<double> z_scaled;
  if (rho != 0.0) {
    const double norm = guard::scaled_norm(n, z.data());
    if (!std::isfinite((std::fabs(rho) * norm) * norm)) {
      const guard::WeightsNearOne scaling = guard::weights_near_one(n, z.data(), rho);
      if (!scaling.representable) return EigStatus::kNotRepresentable;
      z_scaled = scaling.z;
      rho = scaling.rho;
      z = z_scaled;
    }
  }

  // rho < 0: the eigenvalues of diag(-d) + |rho| zz', negated, in reverse.
  const bool negate = rho < 0.0;
  const double sign = negate ? -1.0 : 1.0;
  std::vector<index_t> order(size);
  std::iota(order.begin(), order.end(), 0);
  // Data already in order (as the arrowhead's shifted inverse hands them
  // over) keep it without the sort's n log n moves.
  const auto before = [&](double a, double b) { return sign * a < sign * b; };
  if (!std::is_sorted(d.begin(), d.end(), before)) {
    std::stable_sort(order.begin(), order.end(),
                     [&](index_t a, index_t b) { return before(d[a], d[b]); });
  }
  std::vector<double> ds(size), zs(size);
  for (std::size_t r = 0; r < size; ++r) {
    ds[r] = sign * d[order[r]];
    zs[r] = z[order[r]];
  }

  // Q is solved in place when it is a plain n-by-n array, otherwise in a
  // copy: n^2 doubles beside the caller's arrays in either case.
  std::vector<double> sorted_lambda(size);
  std::vector<double> copy(q != nullptr && ldq != static_cast<std::ptrdiff_t>(size) ? size * size
                                                                                    : 0);
  double* solved = q == nullptr ? nullptr : (copy.empty() ? q : copy.data());
  const EigStatus status =
      solve_sorted(context, n, ds, zs, std::fabs(rho), sorted_lambda.data(), solved, accuracy);
  if (status != EigStatus::kOk) return status;

  // Back to ascending order for rho < 0, and to the caller's rows.
  for (std::size_t j = 0; j < size; ++j) {
    lambda[j] = sign * sorted_lambda[negate ? size - 1 - j : j];
  }
  if (q == nullptr) return EigStatus::kOk;
  if (negate) {
    for (std::size_t j = 0; j < size / 2; ++j) {
      std::swap_ranges(solved + j * size, solved + (j + 1) * size, solved + (size - 1 - j) * size);
    }
  }
  // The caller's row order (the columns are of unit length already), the
  // columns shared out over the threads the solver used.
  bool sorted = true;
  for (std::size_t r = 0; r < size && sorted; ++r) sorted = order[r] == static_cast<index_t>(r);
  const index_t* rows = sorted ? nullptr : order.data();
  if (rows == nullptr && solved == q) return EigStatus::kOk;
  const int threads = plan_for(context, n).threads;
  std::atomic<std::size_t> next{0};
  parallel_for(threads, [&](int) {
    std::vector<double> scratch(rows != nullptr ? size : 0);
    for (std::size_t j = next.fetch_add(1); j < size; j = next.fetch_add(1)) {
      put_rows_back(size, solved + j * size, rows, q + static_cast<std::ptrdiff_t>(j) * ldq,
                    scratch.data());
    }
  });
  return EigStatus::kOk;
}

}  // namespace sorvenat
