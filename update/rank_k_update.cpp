#include "update/rank_k_update.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "driver/execution_plan.h"
#include "driver/matrix_product.h"
#include "driver/parallel_for.h"
#include "guard/rank_one_scaling.h"
#include "update/eigenvector_product.h"
#include "update/projected_weights.h"
#include "update/weight_reduction.h"

namespace sorvenat::update {
namespace {

// The terms' weights and factors: term c of k, rho = 0 and z = 0 for k = 0
// (diag(lambda0) itself: the sort alone).
struct Term {
  const double* rho;
  const double* v;
};

Term term_of(const UpdateArrays& a, index_t c, const std::vector<double>& zeros) {
  if (a.k == 0) return Term{nullptr, zeros.data()};
  return Term{a.rho + c, a.v + static_cast<std::size_t>(c) * static_cast<std::size_t>(a.n)};
}

// n-by-n buffers that are written before they are read: not zeroed first
// (which would be one more pass over n^2 doubles per buffer).
std::unique_ptr<double[]> square_buffer(std::size_t n) {
  return std::unique_ptr<double[]>(new double[n * n]);
}

// to = from, n-by-n, the columns shared out over the threads (one thread
// streams far less than the memory gives).
void copy_columns(std::size_t n, const double* from, double* to, int threads) {
  std::atomic<std::size_t> next{0};
  parallel_for(threads, [&](int) {
    for (std::size_t j = next.fetch_add(16); j < n; j = next.fetch_add(16)) {
      const std::size_t last = std::min(j + 16, n);
      std::copy(from + j * n, from + last * n, to + j * n);
    }
  });
}

// The update's own deflation of term weights z (weight_reduction.h): the
// rounding of z = U'v dropped, each group of equal lambda folded into one
// weight. Returns the reflections the basis must take.
std::vector<GroupReflection> reduce_term(index_t n, const double* lambda, const double* v,
                                         double* z) {
  drop_rounding_weights(n, z, guard::scaled_norm(n, v));
  return fold_equal_eigenvalues(n, lambda, z);
}

// With eigenvectors: U carried through the terms. The last term writes the
// caller's u; the others alternate between u and one scratch basis so that
// it does.
UpdateOutcome update_with_vectors(const CallContext& context, const UpdateArrays& a,
                                  const ExecutionPlan& plan) {
  const int threads = plan.threads;
  const auto n = static_cast<std::size_t>(a.n);
  const index_t terms = std::max<index_t>(a.k, 1);
  std::vector<double> zeros(a.k == 0 ? n : 0, 0.0);
  std::vector<double> z(n), lambda_in(a.lambda0, a.lambda0 + n);
  const std::unique_ptr<double[]> q = square_buffer(n);
  const std::unique_ptr<double[]> scratch = terms > 1 ? square_buffer(n) : nullptr;
  std::unique_ptr<double[]> own;  // U0 with reflected columns, when one term needs them
  const double* basis = a.u0;
  double* writable = nullptr;  // basis when it is the update's own (null: the caller's U0)
  long long dense_columns = 0;
  for (index_t c = 0; c < terms; ++c) {
    const Term term = term_of(a, c, zeros);
    const double rho = term.rho != nullptr ? *term.rho : 0.0;
    double* next = (terms - 1 - c) % 2 == 0 ? a.u : scratch.get();
    // A term with rho = 0 is the zero matrix: z = 0 leaves the basis as it is.
    std::fill(z.begin(), z.end(), 0.0);
    if (rho != 0.0) {
      projected_weights(a.n, 1, basis, term.v, z.data(), threads);
      const auto reflections = reduce_term(a.n, lambda_in.data(), term.v, z.data());
      if (!reflections.empty() && writable == nullptr) {
        // The caller's U0 is only read: its reflected copy goes to the
        // basis buffer the first term does not write (u when the first
        // product goes to scratch), or to one of its own for k = 1.
        if (next == a.u) {
          own = square_buffer(n);
          writable = own.get();
        } else {
          writable = a.u;
        }
        copy_columns(n, a.u0, writable, threads);
        basis = writable;
      }
      for (const GroupReflection& h : reflections) reflect_columns(a.n, h, writable, threads);
    }
    const EigStatus status =
        rank_one_eig(context, lambda_in, z, rho, std::span<double>(a.lambda, n), q.get(), a.n);
    if (status != EigStatus::kOk) return UpdateOutcome{status, c, dense_columns};
    dense_columns +=
        eigenvector_product(a.n, basis, q.get(), next, threads, plan.simd).dense_columns;
    basis = next;
    writable = next;
    std::copy(a.lambda, a.lambda + n, lambda_in.begin());
  }
  return UpdateOutcome{EigStatus::kOk, a.k, dense_columns};
}

// Eigenvalues only: the weights of all terms at once, Z = U0'V, and after
// each term but the last Z(:, c+1..k) <- Q_c' Z(:, c+1..k).
UpdateOutcome update_values(const CallContext& context, const UpdateArrays& a, int threads) {
  const auto n = static_cast<std::size_t>(a.n);
  const auto k = static_cast<std::size_t>(a.k);
  std::vector<double> lambda_in(a.lambda0, a.lambda0 + n);
  if (k == 0) {
    const std::vector<double> zeros(n, 0.0);
    const EigStatus status =
        rank_one_eig(context, lambda_in, zeros, 0.0, std::span<double>(a.lambda, n), nullptr, a.n);
    return UpdateOutcome{status, 0};
  }
  std::vector<double> z(n * k), rotated(k > 1 ? n * (k - 1) : 0), q(k > 1 ? n * n : 0);
  projected_weights(a.n, a.k, a.u0, a.v, z.data(), threads);
  for (std::size_t c = 0; c < k; ++c) {
    const bool last = c + 1 == k;
    const auto later = static_cast<index_t>(k - 1 - c);
    if (a.rho[c] == 0.0) std::fill(z.begin() + c * n, z.begin() + (c + 1) * n, 0.0);
    const auto reflections = reduce_term(a.n, lambda_in.data(), a.v + c * n, z.data() + c * n);
    for (const GroupReflection& h : reflections) {
      reflect_rows(a.n, later, h, z.data() + (c + 1) * n);
    }
    const EigStatus status =
        rank_one_eig(context, lambda_in, std::span<const double>(z.data() + c * n, n), a.rho[c],
                     std::span<double>(a.lambda, n), last ? nullptr : q.data(), a.n);
    if (status != EigStatus::kOk) return UpdateOutcome{status, static_cast<index_t>(c)};
    if (last) break;
    projected_weights(a.n, later, q.data(), z.data() + (c + 1) * n, rotated.data(), threads);
    std::copy(rotated.begin(), rotated.begin() + static_cast<std::ptrdiff_t>(later) * a.n,
              z.begin() + static_cast<std::ptrdiff_t>((c + 1) * n));
    std::copy(a.lambda, a.lambda + n, lambda_in.begin());
  }
  return UpdateOutcome{EigStatus::kOk, a.k};
}

}  // namespace

UpdateOutcome rank_k_update(const CallContext& context, const UpdateArrays& given) {
  if (given.n == 0) return UpdateOutcome{EigStatus::kOk, given.k};
  // The products' plan (n^3 multiply-adds) serves every pass of the update.
  const ExecutionPlan plan = product_plan(context, given.n, given.n, given.n);
  // A term whose ||v|| overflows though rho ||v||^2 does not is the same
  // term with v near 1 and rho times the square of the factor
  // (rank_one_scaling.h): otherwise U'v overflows, or every weight falls
  // below its rounding level and the term is lost.
  UpdateArrays arrays = given;
  std::vector<double> v_near_one, rho_near_one;
  for (index_t c = 0; c < given.k; ++c) {
    const double* v_c = given.v + static_cast<std::size_t>(c) * static_cast<std::size_t>(given.n);
    if (std::isfinite(guard::scaled_norm(given.n, v_c))) continue;
    if (v_near_one.empty()) {
      const auto size = static_cast<std::size_t>(given.n) * static_cast<std::size_t>(given.k);
      v_near_one.assign(given.v, given.v + size);
      rho_near_one.assign(given.rho, given.rho + given.k);
      arrays.v = v_near_one.data();
      arrays.rho = rho_near_one.data();
    }
    const guard::WeightsNearOne near_one = guard::weights_near_one(given.n, v_c, given.rho[c]);
    std::copy(near_one.z.begin(), near_one.z.end(),
              v_near_one.begin() + static_cast<std::ptrdiff_t>(c) * given.n);
    rho_near_one[static_cast<std::size_t>(c)] = near_one.rho;
  }
  return arrays.u != nullptr ? update_with_vectors(context, arrays, plan)
                             : update_values(context, arrays, plan.threads);
}

}  // namespace sorvenat::update
