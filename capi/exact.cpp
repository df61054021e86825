// sorvenat_exact: the computation of the MATLAB function sorvenat(d, z, rho)
// (guarded_eigen_update, guard/guarded_update.h), behind the same checks
// in the same order, on the same arrays as the gateway (gateway/gateway.cpp)
// makes them, so that every bit and every error is the module's.
#include <sorvenat/sorvenat.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "capi/arguments.h"
#include "capi/call_guard.h"
#include "capi/call_options.h"
#include "contract/data_checks.h"
#include "guard/guarded_update.h"

namespace sorvenat::capi {
namespace {

// The module's checks of the values after their finiteness.
int check_rules(const double* d, const double* z, double rho, const Outputs& out) {
  const auto n = static_cast<index_t>(out.n);
  if (contract::first_not_ascending(n, d) >= 0) return SORVENAT_D_NOT_ASCENDING;
  if (!(rho > 0.0)) return SORVENAT_RHO_NOT_POSITIVE;
  if (contract::first_zero_weight(n, z) >= 0) return SORVENAT_ZERO_WEIGHT;
  if (const int code = check_order_with_vectors(out)) return code;
  if (!contract::rank_one_representable(n, z, rho)) return SORVENAT_RANK_ONE_OVERFLOW;
  return SORVENAT_OK;
}

int solve_exact(const sorvenat_options* options, const double* d, const double* z, double rho,
                const Outputs& out) {
  CallContext context;
  if (const int code = context_of(options, context)) return code;
  if (const int code = check_arguments(d, z, out)) return code;
  const auto n = static_cast<index_t>(out.n);
  if (const int code = check_finite(n, d, z, rho)) return code;
  const bool want_vectors = out.q != nullptr;
  if (const int code = check_rules(d, z, rho, out)) return code;
  if (n == 0) return SORVENAT_OK;

  // The gateway's arrays: copies of d and z for the solver to overwrite,
  // and zero-filled Q (n-by-n, ld n; one element without vectors) and
  // workspace (n^2 with vectors, n without). The caller's Q serves as the
  // n-by-n array when its leading dimension is n.
  const auto size = static_cast<std::size_t>(n);
  std::vector<double> d_work(d, d + size);
  std::vector<double> z_work(z, z + size);
  std::vector<double> work(want_vectors ? size * size : size, 0.0);
  const bool in_place = want_vectors && out.ldq == out.n;
  std::vector<double> q_own(in_place ? 0 : (want_vectors ? size * size : 1), 0.0);
  if (in_place) std::fill(out.q, out.q + size * size, 0.0);
  double* q_solved = in_place ? out.q : q_own.data();

  guard::GuardedArrays arrays;
  arrays.n = n;
  arrays.want_vectors = want_vectors;
  arrays.d = d;
  arrays.z = z;
  arrays.rho = rho;
  arrays.d_work = d_work.data();
  arrays.z_work = z_work.data();
  arrays.lambda = out.lambda;
  arrays.q = q_solved;
  arrays.work = work.data();
  if (guard::guarded_eigen_update(context, arrays).found) return SORVENAT_OUT_OF_RANGE;

  if (want_vectors && !in_place) {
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
                                   double* q, std::ptrdiff_t ldq) {
  using namespace sorvenat::capi;
  const Outputs out{n, lambda, q, ldq};
  const int code = code_of_call([&] { return solve_exact(options, d, z, rho, out); });
  if (code != SORVENAT_OK) mark_failed(out, code);
  return code;
}

extern "C" int sorvenat_exact(std::ptrdiff_t n, const double* d, const double* z, double rho,
                              double* lambda, double* q, std::ptrdiff_t ldq) {
  return sorvenat_exact_with(nullptr, n, d, z, rho, lambda, q, ldq);
}
