// sorvenat_update: rank_k_update (update/rank_k_update.h) behind the checks
// the MATLAB function sorvenat_update makes, in its order, on arrays of
// leading dimension n as the module hands them over (the caller's own when
// their leading dimension is n, copies otherwise), so that every bit and
// every error is the module's.
#include <sorvenat/sorvenat.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "capi/arguments.h"
#include "capi/call_guard.h"
#include "capi/call_options.h"
#include "capi/messages.h"
#include "contract/data_checks.h"
#include "contract/fault_messages.h"
#include "driver/execution_plan.h"
#include "update/rank_k_update.h"
#include "update/unit_columns.h"

namespace sorvenat::capi {
namespace {

// The caller's inputs: lambda0 (n), U0 (n columns of ldu0), V (k columns of
// ldv), rho (k).
struct UpdateInputs {
  std::ptrdiff_t k = 0;
  const double* lambda0 = nullptr;
  const double* u0 = nullptr;
  std::ptrdiff_t ldu0 = 0;
  const double* v = nullptr;
  std::ptrdiff_t ldv = 0;
  const double* rho = nullptr;
};

// Before any value is read: the counts, the leading dimensions, the orders,
// inputs whose form no array can have (the caller's mistake, as a short ldq
// is), then the pointers. The MATLAB function refuses eigenvectors
// above its order before it reads the data, and so does this.
int check_update_arguments(const UpdateInputs& in, const Outputs& out) {
  const std::ptrdiff_t n = out.n;
  if (n < 0 || in.k < 0) return SORVENAT_INVALID_ARGUMENT;
  if (n > 0 && out.lambda == nullptr) return SORVENAT_INVALID_ARGUMENT;
  const std::ptrdiff_t rows = std::max<std::ptrdiff_t>(1, n);
  if (in.ldu0 < rows || in.ldv < rows) return SORVENAT_INVALID_ARGUMENT;
  if (out.q != nullptr && out.ldq < rows) return SORVENAT_INVALID_ARGUMENT;
  constexpr std::ptrdiff_t kMaxCount = std::numeric_limits<index_t>::max();
  if (n > kMaxCount || in.k > kMaxCount) return SORVENAT_ORDER_TOO_LARGE;
  if (const int code = check_order_with_vectors(out)) return code;
  // After the orders: on 32-bit x86 no U0 of order 46341 fits the address
  // space, and the order is what the MATLAB function reports.
  if (!addressable(n, n, in.ldu0) || !addressable(n, in.k, in.ldv)) {
    return SORVENAT_INVALID_ARGUMENT;
  }
  if (n > 0 && (in.lambda0 == nullptr || in.u0 == nullptr)) return SORVENAT_INPUT_UNREADABLE;
  if (n > 0 && in.k > 0 && in.v == nullptr) return SORVENAT_INPUT_UNREADABLE;
  if (in.k > 0 && in.rho == nullptr) return SORVENAT_INPUT_UNREADABLE;
  return SORVENAT_OK;
}

// Every column (rows of ld) of a matrix finite.
bool finite_columns(index_t rows, std::ptrdiff_t columns, const double* x, std::ptrdiff_t ld) {
  if (rows == 0) return true;  // x may be null
  for (std::ptrdiff_t j = 0; j < columns; ++j) {
    if (contract::first_non_finite(x + j * ld, rows) >= 0) return false;
  }
  return true;
}

constexpr const char* kUpdateInputs = "lambda0, u0, v and rho";

int check_finite_inputs(index_t n, const UpdateInputs& in) {
  if (const int code = refuse_not_finite("lambda0", in.lambda0, n, kUpdateInputs)) return code;
  if (!finite_columns(n, n, in.u0, in.ldu0) || !finite_columns(n, in.k, in.v, in.ldv)) {
    const bool in_u0 = !finite_columns(n, n, in.u0, in.ldu0);
    return fail(SORVENAT_NOT_FINITE, std::string(in_u0 ? "u0" : "v") +
                                         " holds a NaN or Inf; expected finite values in " +
                                         kUpdateInputs + ".");
  }
  return refuse_not_finite("rho", in.rho, static_cast<index_t>(in.k), kUpdateInputs);
}

// x (rows-by-columns at ld) at leading dimension rows: x itself when ld is
// rows, otherwise a copy in packed.
const double* packed_matrix(index_t rows, std::ptrdiff_t columns, const double* x,
                            std::ptrdiff_t ld, std::vector<double>& packed) {
  if (ld == rows || rows == 0 || columns == 0) return x;
  const auto size = static_cast<std::size_t>(rows);
  packed.resize(size * static_cast<std::size_t>(columns));
  for (std::ptrdiff_t j = 0; j < columns; ++j) {
    std::copy_n(x + j * ld, size, packed.begin() + static_cast<std::ptrdiff_t>(size) * j);
  }
  return packed.data();
}

int check_unit_columns(const CallContext& context, index_t n, const double* u0) {
  double norm = 0.0;
  const int threads = plan_for(context, n).threads;
  const index_t j = update::first_column_off_unit(n, u0, threads, norm);
  if (j < 0) return SORVENAT_OK;
  return fail(SORVENAT_NOT_ORTHONORMAL,
              contract::not_unit_column_message("column " + std::to_string(j) + " of u0", norm));
}

// Each term's |rho_c|*||v_c||^2 finite, as the MATLAB function checks V
// (its weights on the current basis are checked by the solver, term by term).
int check_terms(index_t n, const UpdateInputs& in) {
  for (std::ptrdiff_t c = 0; c < in.k; ++c) {
    const double* v_c = n > 0 ? in.v + c * in.ldv : in.v;  // v may be null for n = 0
    if (!contract::rank_one_representable(n, v_c, in.rho[c])) {
      return fail(SORVENAT_RANK_ONE_OVERFLOW,
                  "rho[" + std::to_string(c) + "]*norm(column " + std::to_string(c) +
                      " of v)^2 overflows; expected rank-one terms of finite size.");
    }
  }
  return SORVENAT_OK;
}

int code_of(EigStatus status) {
  if (status == EigStatus::kOk) return SORVENAT_OK;
  return status == EigStatus::kNotRepresentable ? SORVENAT_RANK_ONE_OVERFLOW
                                                : SORVENAT_OUT_OF_RANGE;
}

int solve_update(const sorvenat_options* options, const UpdateInputs& given, const Outputs& out) {
  CallContext context;
  if (const int code = context_of(options, context)) return code;
  if (const int code = check_update_arguments(given, out)) return code;
  const auto n = static_cast<index_t>(out.n);
  const auto k = static_cast<index_t>(given.k);
  std::vector<double> lambda0_copy, u0_copy, v_copy, rho_copy;
  const UpdateInputs in = {
      given.k,
      apart_from_outputs(given.lambda0, extent(n, 1, n), out, lambda0_copy),
      apart_from_outputs(given.u0, extent(n, n, given.ldu0), out, u0_copy),
      given.ldu0,
      apart_from_outputs(given.v, extent(n, given.k, given.ldv), out, v_copy),
      given.ldv,
      apart_from_outputs(given.rho, extent(given.k, 1, given.k), out, rho_copy)};
  if (const int code = check_finite_inputs(n, in)) return code;
  std::vector<double> u0_packed;
  const double* u0 = packed_matrix(n, n, in.u0, in.ldu0, u0_packed);
  if (const int code = check_unit_columns(context, n, u0)) return code;
  if (const int code = check_terms(n, in)) return code;

  std::vector<double> v_packed;
  const bool want_vectors = out.q != nullptr;
  // U straight into the caller's Q when its leading dimension is n.
  const bool in_place = want_vectors && out.ldq == out.n;
  const auto size = static_cast<std::size_t>(n);
  std::vector<double> u_own(want_vectors && !in_place ? size * size : 0);
  update::UpdateArrays arrays;
  arrays.n = n;
  arrays.k = k;
  arrays.lambda0 = in.lambda0;
  arrays.u0 = u0;
  arrays.v = packed_matrix(n, in.k, in.v, in.ldv, v_packed);
  arrays.rho = k > 0 ? in.rho : nullptr;
  arrays.lambda = out.lambda;
  arrays.u = want_vectors ? (in_place ? out.q : u_own.data()) : nullptr;
  if (const int code = code_of(update::rank_k_update(context, arrays).status)) return code;

  if (want_vectors && !in_place) {
    for (std::size_t j = 0; j < size; ++j) {
      std::copy_n(u_own.data() + j * size, size, out.q + static_cast<std::ptrdiff_t>(j) * out.ldq);
    }
  }
  return SORVENAT_OK;
}

}  // namespace
}  // namespace sorvenat::capi

extern "C" int sorvenat_update_with(const sorvenat_options* options, std::ptrdiff_t n,
                                    std::ptrdiff_t k, const double* lambda0, const double* u0,
                                    std::ptrdiff_t ldu0, const double* v, std::ptrdiff_t ldv,
                                    const double* rho, double* lambda, double* q,
                                    std::ptrdiff_t ldq) noexcept {
  using namespace sorvenat::capi;
  const UpdateInputs in{k, lambda0, u0, ldu0, v, ldv, rho};
  const Outputs out{n, lambda, q, ldq};
  const int code = code_of_call([&] { return solve_update(options, in, out); });
  if (code != SORVENAT_OK) mark_failed(out, code);
  return code;
}

extern "C" int sorvenat_update(std::ptrdiff_t n, std::ptrdiff_t k, const double* lambda0,
                               const double* u0, std::ptrdiff_t ldu0, const double* v,
                               std::ptrdiff_t ldv, const double* rho, double* lambda, double* q,
                               std::ptrdiff_t ldq) noexcept {
  return sorvenat_update_with(nullptr, n, k, lambda0, u0, ldu0, v, ldv, rho, lambda, q, ldq);
}
