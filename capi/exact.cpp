// sorvenat_exact: the computation of the MATLAB function sorvenat(d, z, rho)
// (guard/exact_eig.h, the gateway's arrays), behind the same checks in the
// same order, so that every bit and every error is the module's.
#include <sorvenat/sorvenat.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "capi/arguments.h"
#include "capi/call_guard.h"
#include "capi/call_options.h"
#include "capi/messages.h"
#include "contract/data_checks.h"
#include "contract/fault_messages.h"
#include "guard/exact_eig.h"

namespace sorvenat::capi {
namespace {

// The module's checks of the values after their finiteness.
int check_rules(const double* d, const double* z, double rho, const Outputs& out) {
  using contract::Counting;
  const auto n = static_cast<index_t>(out.n);
  // A negative index means that no element breaks the rule. The message shows the pair d[j] and
  // d[j - 1], so for d = 1, 3, 3 it names index 2 and the values 3 and 3, counted from zero as C
  // does.
  if (const index_t j = contract::first_not_ascending(n, d); j >= 0) {
    return fail(SORVENAT_D_NOT_ASCENDING,
                contract::not_ascending_message(j, d[j], d[j - 1], Counting::kFromZero));
  }
  // Written as a negation so that a NaN would be refused too, not only zero and negative values.
  if (!(rho > 0.0)) {
    return fail(SORVENAT_RHO_NOT_POSITIVE, contract::rho_not_positive_message(rho));
  }
  if (const index_t j = contract::first_zero_weight(n, z); j >= 0) {
    return fail(SORVENAT_ZERO_WEIGHT, contract::zero_weight_message(j, Counting::kFromZero));
  }
  if (const int code = check_order_with_vectors(out)) return code;
  if (!contract::rank_one_representable(n, z, rho)) {
    return fail(SORVENAT_RANK_ONE_OVERFLOW, contract::rank_one_overflow_message());
  }
  return SORVENAT_OK;
}

// Runs the checks from the cheapest facts to the values: options, arguments, finiteness, then
// check_rules. Nothing is solved until all have passed, and the first to fail gives the code.
int solve_exact(const sorvenat_options* options, const double* d, const double* z, double rho,
                const Outputs& out) {
  CallContext context;
  if (const int code = context_of(options, context)) return code;
  if (const int code = check_arguments(d, z, out)) return code;
  const auto n = static_cast<index_t>(out.n);
  if (const int code = check_finite(n, d, z, rho)) return code;
  if (const int code = check_rules(d, z, rho, out)) return code;
  // These must outlive the call of exact_eig, since d and z may point into them afterwards.
  std::vector<double> d_copy, z_copy;
  d = apart_from_outputs(d, static_cast<std::size_t>(n), out, d_copy);
  z = apart_from_outputs(z, static_cast<std::size_t>(n), out, z_copy);

  // Q straight into the caller's array when its leading dimension is n.
  const auto size = static_cast<std::size_t>(n);
  const bool want_vectors = out.q != nullptr;
  // exact_eig takes no leading dimension for its vectors, so it can write into the caller's q only
  // when the columns lie n apart. Otherwise it fills q_own, which stays empty when it isn't
  // needed, and a null q_solved asks for the eigenvalues alone.
  const bool in_place = want_vectors && out.ldq == out.n;
  std::vector<double> q_own(want_vectors && !in_place ? size * size : 0);
  double* q_solved = want_vectors ? (in_place ? out.q : q_own.data()) : nullptr;
  if (guard::exact_eig(context, n, d, z, rho, out.lambda, q_solved).found) {
    return fail(SORVENAT_OUT_OF_RANGE, contract::out_of_range_message());
  }

  if (want_vectors && !in_place) {
    // Spreads the packed columns to the caller's ldq and leaves the rows below n in each column
    // untouched. With n = 3 and ldq = 5, column 2 goes from q_solved[6..8] to q[10..12].
    for (std::size_t j = 0; j < size; ++j) {
      std::copy_n(q_solved + j * size, size, out.q + static_cast<std::ptrdiff_t>(j) * out.ldq);
    }
  }
  return SORVENAT_OK;
}

}  // namespace
}  // namespace sorvenat::capi

extern "C" int sorvenat_exact_with(const sorvenat_options* options, std::ptrdiff_t n,
                                   const double* d, const double* z, double rho, double* lambda,
                                   double* q, std::ptrdiff_t ldq) noexcept {
  using namespace sorvenat::capi;
  const Outputs out{n, lambda, q, ldq};
  const int code = code_of_call([&] { return solve_exact(options, d, z, rho, out); });
  // Comes after code_of_call so that a thrown failure marks the outputs too.
  if (code != SORVENAT_OK) mark_failed(out, code);
  return code;
}

extern "C" int sorvenat_exact(std::ptrdiff_t n, const double* d, const double* z, double rho,
                              double* lambda, double* q, std::ptrdiff_t ldq) noexcept {
  return sorvenat_exact_with(nullptr, n, d, z, rho, lambda, q, ldq);
}
