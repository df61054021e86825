#include "guard/guarded_update.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "driver/eigen_update.h"
#include "driver/execution_plan.h"
#include "driver/origin_assembly.h"
#include "guard/close_poles.h"
#include "guard/negligible_weights.h"
#include "guard/power_of_two.h"
#include "guard/rank_one_scaling.h"
#include "guard/residual_check.h"
#include "solver/largest_root.h"

namespace sorvenat::guard {
namespace {

// Exponents of the largest entry of a scaled-back column between which the
// column is kept at its formula's length: above 2^1023 it overflows, and
// below 2^-969 = 2^(-1022 + 53) its smaller entries, 53 bits below the
// largest, would fall into the subnormal range and lose digits.
constexpr int kHighestColumnExponent = 1023;
constexpr int kLowestColumnExponent = -1022 + 53;

// Column j of the m-by-m q times 2^k, the scale-back of the eigenvectors of
// d*4^k, rho*4^k. A column whose largest entry would leave the range (the
// unscaled formula's vector is not representable) is brought to [1, 2)
// instead: the same eigenvector, another length.
void scale_back_columns(index_t m, double* q, int k) {
  for (index_t j = 0; j < m; ++j) {
    double* column = q + static_cast<std::ptrdiff_t>(j) * m;
    double largest = 0.0;
    for (index_t i = 0; i < m; ++i) {
      const double magnitude = std::fabs(column[i]);
      if (magnitude > largest) largest = magnitude;
    }
    if (largest == 0.0) continue;
    const int top = exponent_of(largest) + k;  // exponent of the scaled-back largest entry
    const int shift =
        (top > kHighestColumnExponent || top < kLowestColumnExponent) ? -exponent_of(largest) : k;
    for (index_t i = 0; i < m; ++i) column[i] = times_power_of_two(column[i], shift);
  }
}

// Where the m solved roots and the deflated poles go: lambda ascending.
// Merges in place, from the top (every result moves up or stays), and
// records the final column of each reduced root (solved) and each deflated
// pole (deflated, in the order of `dropped`).
void merge_eigenvalues(index_t n, index_t m, const double* d, const std::vector<index_t>& dropped,
                       double* lambda, std::vector<index_t>& solved,
                       std::vector<index_t>& deflated) {
  solved.assign(static_cast<std::size_t>(m), 0);
  deflated.assign(dropped.size(), 0);
  index_t i = m - 1;
  index_t p = static_cast<index_t>(dropped.size()) - 1;
  for (index_t position = n - 1; position >= 0; --position) {
    if (i >= 0 && (p < 0 || lambda[i] > d[dropped[p]])) {
      lambda[position] = lambda[i];
      solved[i] = position;
      --i;
    } else {
      lambda[position] = d[dropped[p]];
      deflated[p] = position;
      --p;
    }
  }
}

// The m-by-m q of the reduced problem (leading dimension m) spread in place
// into the n-by-n q: reduced row r to row kept[r], reduced column c to
// column solved[c]; deflated rows 0 in those columns, deflated columns e_j.
// Every entry moves to an index at least its own, so a sweep from the last
// entry down never overwrites one not yet moved.
void spread_vectors(index_t n, index_t m, const std::vector<index_t>& kept,
                    const std::vector<index_t>& dropped, const std::vector<index_t>& solved,
                    const std::vector<index_t>& deflated, double* q) {
  for (index_t c = m - 1; c >= 0; --c) {
    double* target = q + static_cast<std::ptrdiff_t>(solved[c]) * n;
    const double* source = q + static_cast<std::ptrdiff_t>(c) * m;
    for (index_t r = m - 1; r >= 0; --r) target[kept[r]] = source[r];
    for (const index_t j : dropped) target[j] = 0.0;
  }
  for (std::size_t p = 0; p < dropped.size(); ++p) {
    double* column = q + static_cast<std::ptrdiff_t>(deflated[p]) * n;
    for (index_t i = 0; i < n; ++i) column[i] = 0.0;
    column[dropped[p]] = 1.0;
  }
}

// The problem an attempt hands to the solver: its scaling, and the poles
// and weights left after deflation and folding.
struct Reduction {
  RankOneScaling scaling;
  FoldedPoles reduced;
};

Reduction reduce(const GuardedArrays& a, bool second) {
  const index_t n = a.n;
  Reduction r{rank_one_scaling(n, a.d, a.z, a.rho, second), {}};
  const RankOneScaling& scaling = r.scaling;
  const double tolerance = second ? retry_coupling(n) : kUnderflowCoupling;
  r.reduced.kept = kept_weights(n, a.z, scaling.z_norm, scaling.rank_one, scaling.size, tolerance);
  for (const index_t j : r.reduced.kept) {
    r.reduced.weights.push_back(scaling.normalise ? a.z[j] / scaling.z_norm : a.z[j]);
  }
  // Poles closer than the same tolerance are folded into one: the rotation
  // perturbs A by at most their gap. On the first attempt that is 2^-512 of
  // the size of A, a gap no ordinary data have (and one in which the
  // distances to a root between the poles would be subnormal).
  r.reduced = fold_close_poles(a.d, r.reduced.kept, r.reduced.weights, tolerance * scaling.size);
  // (Whenever a power of four is taken, z is at unit length already, as the
  // capped rank-one term needs it.)
  choose_scale(r.scaling, a.d, r.reduced.kept, second);
  return r;
}

// The reduced results (lambda and q, m of them, in the solver's scale)
// turned into those of the problem as given: scaled back, the capped largest
// eigenvalue replaced, deflated poles merged in, vectors spread and rotated
// back.
void restore(int threads, const GuardedArrays& a, const Reduction& r) {
  const index_t n = a.n;
  const std::vector<index_t>& kept = r.reduced.kept;
  const index_t m = static_cast<index_t>(kept.size());
  const int k = r.scaling.quarter_exponent;
  if (k != 0) {
    for (index_t i = 0; i < m; ++i) a.lambda[i] = times_power_of_two(a.lambda[i], -2 * k);
    // Closed-form vectors (m <= 2) are unit vectors at any scale, and lean
    // vectors were normalised by the residual check.
    if (a.want_vectors && m >= 3 && !a.lean_vectors) scale_back_columns(m, a.q, k);
  }
  if (r.scaling.capped && m > 0) {
    a.lambda[m - 1] = largest_eigenvalue_of_dominant(n, a.d, a.z, r.scaling);
  }
  // Poles rounded in the scaling moved by far less than eps*||A||; the
  // roots are put back into the intervals of the poles as given.
  if (r.scaling.rounded) {
    for (index_t i = 0; i < m; ++i) {
      const double below = a.d[kept[i]];
      const double above = i + 1 < m ? a.d[kept[i + 1]] : a.lambda[i];
      if (a.lambda[i] < below) a.lambda[i] = below;
      if (a.lambda[i] > above) a.lambda[i] = above;
    }
  }
  if (m == n) return;
  std::vector<index_t> dropped;
  dropped.reserve(static_cast<std::size_t>(n - m));
  for (index_t j = 0, i = 0; j < n; ++j) {
    if (i < m && kept[i] == j) {
      ++i;
    } else {
      dropped.push_back(j);
    }
  }
  std::vector<index_t> solved;
  std::vector<index_t> deflated;
  merge_eigenvalues(n, m, a.d, dropped, a.lambda, solved, deflated);
  if (a.want_vectors) {
    spread_vectors(n, m, kept, dropped, solved, deflated, a.q);
    unrotate_vectors(threads, n, r.reduced.rotations, a.q);
  }
}

UnsoundResult attempt(const CallContext& context, const GuardedArrays& a, bool second) {
  const Reduction r = reduce(a, second);
  const std::vector<index_t>& kept = r.reduced.kept;
  const index_t m = static_cast<index_t>(kept.size());
  const int k = r.scaling.quarter_exponent;

  // The problem handed to the solver: the kept rows in the balanced form of
  // rank_one_scaling.h.
  const auto load_weights = [&] {
    for (index_t i = 0; i < m; ++i) a.z_work[i] = r.reduced.weights[static_cast<std::size_t>(i)];
  };
  for (index_t i = 0; i < m; ++i) a.d_work[i] = times_power_of_two(a.d[kept[i]], 2 * k);
  load_weights();
  const double rho = times_power_of_two(r.scaling.rho, 2 * k);
  const bool checked_in_assembly = a.want_vectors && !a.lean_vectors;
  ResidualColumns residuals(m, a.d_work, r.reduced.weights.data(), rho, a.lambda);
  if (m > 0) {
    if (a.lean_vectors && m >= 3) {
      // The same eigenvalues with and without vectors: the largest root is
      // carried on in both.
      const ExecutionPlan plan = plan_for(context, m);
      std::vector<RootOrigin> origins(static_cast<std::size_t>(m));
      roots_with_origins(plan, m, a.d_work, a.z_work, rho, a.lambda, a.work, origins.data());
      tighten_largest_root(m, a.d_work, a.z_work, rho, a.work, origins.back(), &a.lambda[m - 1]);
      if (a.want_vectors) {
        assemble_from_origins(plan.threads, m, a.d_work, a.z_work, origins.data(), a.q, m);
      }
    } else {
      ExecutionPlan plan = plan_for(context, m);
      // Vectors that are returned as formed are checked on the assembly's
      // threads, column by column as they are written (lean vectors of
      // m <= 2 are normalised by the check below instead).
      if (checked_in_assembly) plan.check = &residuals;
      SecularArrays solve;
      solve.n = m;
      solve.rho = rho;
      solve.d = a.d_work;
      solve.z = a.z_work;
      solve.lambda = a.lambda;
      solve.work = a.work;
      solve.ldw = a.want_vectors ? m : 1;
      solve.q = a.want_vectors ? a.q : nullptr;
      solve.ldq = solve.ldw;
      eigen_update(plan, solve);
    }
    const UnsoundResult eigenvalue = first_unsound_eigenvalue(m, a.d_work, a.lambda);
    if (eigenvalue.found) return eigenvalue;
    // Every set of eigenvectors is checked by its residuals, against the
    // matrix the solver was given: the weights as loaded (the driver
    // overwrote z_work).
    if (checked_in_assembly) {
      if (!residuals.sound()) return {true, true, 0, 0.0};
    } else if (a.want_vectors) {
      load_weights();
      if (!residuals_within_bound(plan_for(context, m).threads, m, a.d_work, a.z_work, rho,
                                  a.lambda, a.q, a.lean_vectors)) {
        return {true, true, 0, 0.0};
      }
    }
  }
  restore(plan_for(context, a.n).threads, a, r);
  return first_unsound_eigenvalue(a.n, a.d, a.lambda);
}

}  // namespace

UnsoundResult first_unsound_eigenvalue(index_t n, const double* d, const double* lambda) {
  for (index_t i = 0; i < n; ++i) {
    const double l = lambda[i];
    const bool above_pole = d[i] <= l;
    const bool below_next = i + 1 == n || l <= d[i + 1];
    if (!(std::isfinite(l) && above_pole && below_next)) return {true, false, i + 1, l};
  }
  return {};
}

UnsoundResult guarded_eigen_update(const CallContext& context, const GuardedArrays& given) {
  // Weights whose norm overflows though rho ||z||^2 does not: the same
  // matrix with z near 1 (rank_one_scaling.h). Other data are as given.
  GuardedArrays arrays = given;
  WeightsNearOne near_one;
  if (!std::isfinite(scaled_norm(given.n, given.z))) {
    near_one = weights_near_one(given.n, given.z, given.rho);
    arrays.z = near_one.z.data();
    arrays.rho = near_one.rho;
  }
  const UnsoundResult first = attempt(context, arrays, false);
  if (!first.found) return first;
  return attempt(context, arrays, true);
}

UnsoundResult deflating_eigen_update(const CallContext& context, const GuardedArrays& arrays) {
  return attempt(context, arrays, true);
}

}  // namespace sorvenat::guard
