/*
 * Checks the three inputs d, z and rho and describes them in a Problem that points into the
 * caller's arrays. check_inputs goes from cheap facts to data: counts, types and sizes come first,
 * then the data pointers, then the values. Each step relies on the ones before it, and the first
 * fault ends the check with problem still unwritten.
 */
#include "gateway/input_checks.h"

#include <cstdint>

#include "contract/data_checks.h"
#include "contract/fault_messages.h"
#include "gateway/input_rules.h"

namespace sorvenat::gateway {
namespace {

// z may be longer than d: with n = 3 and five elements in z, only the first three are checked and
// used. Likewise only the first element of rho is read.
std::optional<GatewayError> check_sizes(const mx_pointer* prhs, index_t n) {
  const std::int64_t z_count = element_count(&prhs[1]);
  if (z_count < n) {
    return failure("sorvenat:zTooShort",
                   format("z has %lld elements; expected at least n = %d, as many as d.",
                          static_cast<long long>(z_count), n));
  }
  if (element_count(&prhs[2]) < 1) {
    return failure("sorvenat:rhoEmpty", "rho is empty; expected a positive scalar.");
  }
  return std::nullopt;
}

std::optional<GatewayError> check_values(const double* d, const double* z, double rho, index_t n) {
  using contract::Counting;
  // The message quotes d[j - 1] as well, so the index found must be at least 1.
  if (const index_t j = contract::first_not_ascending(n, d); j >= 0) {
    return failure("sorvenat:dNotAscending",
                   contract::not_ascending_message(j, d[j], d[j - 1], Counting::kFromOne));
  }
  if (!(rho > 0.0)) {
    return failure("sorvenat:rhoNotPositive", contract::rho_not_positive_message(rho));
  }
  if (const index_t j = contract::first_zero_weight(n, z); j >= 0) {
    return failure("sorvenat:zeroWeight", contract::zero_weight_message(j, Counting::kFromOne));
  }
  return std::nullopt;
}

}  // namespace

std::optional<GatewayError> check_inputs(mx_int nlhs, mx_int nrhs, const mx_pointer* prhs,
                                         Problem& problem) {
  if (auto fault = check_counts(nlhs, nrhs)) return fault;
  for (int input = 0; input < 3; ++input) {
    if (auto fault = check_real_full_double(&prhs[input], input)) return fault;
  }
  index_t n = 0;
  if (auto fault = vector_order(&prhs[0], "sorvenat:dNotVector", "d", "the n diagonal entries", n))
    return fault;
  if (auto fault = check_sizes(prhs, n)) return fault;

  const double* d = nullptr;
  const double* z = nullptr;
  const double* rho = nullptr;
  // With n = 0 no data is asked for and d and z stay null, which the checks below accept as a
  // count of zero. rho is still read and must be valid.
  if (n > 0) {
    if (auto fault = data_of(&prhs[0], 0, d)) return fault;
    if (auto fault = data_of(&prhs[1], 1, z)) return fault;
  }
  if (auto fault = data_of(&prhs[2], 2, rho)) return fault;

  if (auto fault = check_finite(d, n, "d")) return fault;
  if (auto fault = check_finite(z, n, "z")) return fault;
  if (auto fault = check_finite(rho, 1, "rho")) return fault;
  if (auto fault = check_values(d, z, *rho, n)) return fault;

  // Q only when it is handed back: with no output requested only lambda can
  // become ans, so nlhs = 0 is the call with one output.
  const bool want_vectors = nlhs == 2;
  // check_counts has already refused more than two outputs, so testing for exactly 2 misses no
  // call that wants Q.
  if (auto fault = check_order_with_vectors(n, 1, want_vectors)) return fault;
  if (auto fault = check_rank_one(n, z, *rho)) return fault;

  problem.n = n;
  problem.want_vectors = want_vectors;
  problem.d = d;
  problem.z = z;
  problem.rho = *rho;
  return std::nullopt;
}

}  // namespace sorvenat::gateway
