/*
 * Validates the four inputs in stages, from the argument counts through type, dimensions and
 * shapes to the element values, and returns at the first fault. Each stage relies on earlier ones:
 * n comes from lambda0, U0 and V are measured against n, rho against the k taken from V, and data
 * pointers are fetched only once the shapes agree. The caller's problem is filled just before the
 * last test, which reads its terms from there. An empty optional means that a stage passed.
 */
#include "gateway/update_input_checks.h"
#include "contract/fault_messages.h"

#include <cmath>
#include <cstdint>

#include "driver/execution_plan.h"
#include "gateway/input_checks.h"
#include "gateway/input_rules.h"
#include "update/unit_columns.h"

namespace sorvenat::gateway {
namespace {

// In prhs order, since the index of an input also picks its name in the messages.
constexpr const char* kUpdateInputs[4] = {"lambda0", "U0", "V", "rho"};

// Must pass before prhs is indexed, because the later checks read prhs[0] to prhs[3]
// unconditionally.
std::optional<GatewayError> check_update_counts(mx_int nlhs, mx_int nrhs) {
  if (nrhs < 4) {
    return failure("sorvenat:notEnoughInputs",
                   format("Four inputs are needed, lambda0, U0, V and rho, but got %d.", nrhs));
  }
  if (nrhs > 4) {
    return failure(
        "sorvenat:tooManyInputs",
        format("Exactly four inputs are taken, lambda0, U0, V and rho, but got %d.", nrhs));
  }
  if (nlhs > 2) {
    return failure("sorvenat:tooManyOutputs",
                   format("At most two outputs are returned, lambda and U, but %d were "
                          "requested.",
                          nlhs));
  }
  return std::nullopt;
}

// input counts from 0 and the message from 1, so input 2 is reported as Input 3 (V). The shape
// checks look at rows and columns alone, so deeper arrays have to be refused first.
std::optional<GatewayError> check_two_dimensions(const mx_pointer* array, int input) {
  const mx_int ndims = MX_GETNDIMS(array);
  if (ndims <= 2) return std::nullopt;
  return failure("sorvenat:tooManyDimensions",
                 format("Input %d (%s) has %d dimensions; expected a vector or a matrix.",
                        input + 1, kUpdateInputs[input], ndims));
}

// U0 n-by-n (any empty array for n = 0); V with n rows, k from its columns
// (for n = 0, [] is k = 0).
std::optional<GatewayError> check_shapes(const mx_pointer* prhs, index_t n, index_t& k) {
  const mx_int u_rows = MX_GETM(&prhs[1]);
  const mx_int u_cols = MX_GETN(&prhs[1]);
  // For n = 0 only the element count matters, so 0-by-0, 0-by-5 and 5-by-0 all pass.
  const bool u_fits =
      n == 0 ? static_cast<std::int64_t>(u_rows) * u_cols == 0 : u_rows == n && u_cols == n;
  if (!u_fits) {
    return failure("sorvenat:sizeMismatch",
                   format("U0 is %d-by-%d; expected n-by-n = %d-by-%d, one column per element "
                          "of lambda0.",
                          u_rows, u_cols, n, n));
  }
  const mx_int v_rows = MX_GETM(&prhs[2]);
  const mx_int v_cols = MX_GETN(&prhs[2]);
  if (n == 0 && v_rows == 0) {
    k = v_cols;
  } else if (v_rows == n) {
    k = v_cols;
  } else {
    return failure(
        "sorvenat:sizeMismatch",
        format("V is %d-by-%d; expected n = %d rows (one column per term).", v_rows, v_cols, n));
  }
  return std::nullopt;
}

std::optional<GatewayError> check_rho_shape(const mx_pointer* rho, index_t k, bool& per_term) {
  const mx_int rows = MX_GETM(rho);
  const mx_int cols = MX_GETN(rho);
  const std::int64_t count = static_cast<std::int64_t>(rows) * cols;
  // A single value counts as a scalar even when k = 1, so index 0 then serves every term.
  per_term = count > 1;
  if (count == 0 && k == 0) return std::nullopt;
  if (count == 0) {
    return failure("sorvenat:rhoEmpty",
                   format("rho is empty; expected a scalar or %d values, one per column of V.", k));
  }
  // A vector may lie either way: for k = 3 both 1-by-3 and 3-by-1 pass, while 1-by-2 fails. A
  // scalar passes for any k, 0 included.
  if (count == 1 || ((rows == 1 || cols == 1) && count == k)) return std::nullopt;
  return failure("sorvenat:rhoSizeMismatch",
                 format("rho is %d-by-%d; expected a scalar or a vector of k = %d values, one per "
                        "column of V.",
                        rows, cols, k));
}

// x (rows-by-cols) finite; name(i,j) in the message, counted from 1.
std::optional<GatewayError> check_finite_matrix(const double* x, std::int64_t rows,
                                                std::int64_t cols, const char* name) {
  // Elements are stored column by column: with rows = 3, e = 7 is reported as (2,3), from 7 % 3 +
  // 1 and 7 / 3 + 1. With no elements the loop never runs, so x may be null and rows is never a
  // zero divisor.
  for (std::int64_t e = 0; e < rows * cols; ++e) {
    if (std::isfinite(x[e])) continue;
    const char* what = std::isnan(x[e]) ? "NaN" : "Inf";
    if (cols == 1) {
      return failure("sorvenat:notFinite",
                     format("%s(%lld) is %s; expected finite values in lambda0, U0, V and rho.",
                            name, static_cast<long long>(e + 1), what));
    }
    return failure(
        "sorvenat:notFinite",
        format("%s(%lld,%lld) is %s; expected finite values in lambda0, U0, V and rho.", name,
               static_cast<long long>(e % rows + 1), static_cast<long long>(e / rows + 1), what));
  }
  return std::nullopt;
}

std::optional<GatewayError> check_unit_columns(const CallContext& context, index_t n,
                                               const double* u0) {
  double norm = 0.0;
  const index_t j = update::first_column_off_unit(n, u0, plan_for(context, n).threads, norm);
  // A negative j means that no column was off; otherwise j counts from 0 and norm goes into the
  // message.
  if (j < 0) return std::nullopt;
  return failure("sorvenat:notOrthonormal",
                 contract::not_unit_column_message(format("U0(:,%d)", j + 1), norm));
}

std::optional<GatewayError> check_terms(const UpdateProblem& p) {
  for (index_t c = 0; c < p.k; ++c) {
    const double rho = p.rho[p.rho_per_term ? c : 0];
    auto fault = check_rank_one(p.n, p.v + static_cast<std::int64_t>(c) * p.n, rho);
    if (!fault) continue;
    // Only the message is replaced, to name the term; the rest of the fault stays as
    // check_rank_one set it. A scalar rho is named rho(1) whichever column is at fault.
    fault->message = format(
        "rho(%d)*norm(V(:,%d))^2 overflows; expected rank-one terms of "
        "finite size.",
        p.rho_per_term ? c + 1 : 1, c + 1);
    return fault;
  }
  return std::nullopt;
}

}  // namespace

std::optional<GatewayError> check_update_inputs(const CallContext& context, mx_int nlhs,
                                                mx_int nrhs, const mx_pointer* prhs,
                                                UpdateProblem& problem) {
  if (auto fault = check_update_counts(nlhs, nrhs)) return fault;
  for (int input = 0; input < 4; ++input) {
    if (auto fault = check_real_full_double(&prhs[input], input, kUpdateInputs[input])) {
      return fault;
    }
  }
  // A separate loop, so a type fault in any input is reported ahead of a dimension fault in an
  // earlier one.
  for (int input = 0; input < 4; ++input) {
    if (auto fault = check_two_dimensions(&prhs[input], input)) return fault;
  }
  index_t n = 0;
  index_t k = 0;
  bool rho_per_term = false;
  if (auto fault =
          vector_order(&prhs[0], "sorvenat:lambda0NotVector", "lambda0", "the n eigenvalues", n))
    return fault;
  if (auto fault = check_shapes(prhs, n, k)) return fault;
  if (auto fault = check_rho_shape(&prhs[3], k, rho_per_term)) return fault;

  // Q and U are n-by-n arrays of the host's 32-bit sizes.
  const bool want_vectors = nlhs == 2;
  if (auto fault = check_order_with_vectors(n, 1, want_vectors)) return fault;

  const double* data[4] = {nullptr, nullptr, nullptr, nullptr};
  const std::int64_t counts[4] = {n, static_cast<std::int64_t>(n) * n,
                                  static_cast<std::int64_t>(n) * k, element_count(&prhs[3])};
  for (int input = 0; input < 4; ++input) {
    // An empty input keeps its null pointer, and the finite checks below make no pass over its
    // zero elements.
    if (counts[input] == 0) continue;
    if (auto fault = data_of(&prhs[input], input, kUpdateInputs[input], data[input])) {
      return fault;
    }
  }
  if (auto fault = check_finite_matrix(data[0], n, 1, "lambda0")) return fault;
  if (auto fault = check_finite_matrix(data[1], n, n, "U0")) return fault;
  if (auto fault = check_finite_matrix(data[2], n, k, "V")) return fault;
  // Passed as one column, so the message gives a single index such as rho(2) whichever way the
  // vector lies.
  if (auto fault = check_finite_matrix(data[3], counts[3], 1, "rho")) return fault;
  // Comes after the finite checks, so a NaN in U0 is reported by its position and not as a column
  // of wrong length.
  if (auto fault = check_unit_columns(context, n, data[1])) return fault;

  problem.n = n;
  problem.k = k;
  problem.want_vectors = want_vectors;
  problem.lambda0 = data[0];
  problem.u0 = data[1];
  problem.v = data[2];
  problem.rho = data[3];
  problem.rho_per_term = rho_per_term;
  // problem is already filled if this fails, so the returned fault, not the fields, tells whether
  // it may be used.
  return check_terms(problem);
}

}  // namespace sorvenat::gateway
