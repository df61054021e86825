// The work of one call of sorvenat_update(lambda0, U0, V, rho): checks, the
// arrays, rank_k_update.
#include <cstdint>
#include <vector>

#include "contract/call_environment.h"
#include "gateway/gateway.h"
#include "gateway/input_rules.h"
#include "gateway/made_arrays.h"
#include "gateway/update_input_checks.h"
#include "update/rank_k_update.h"

namespace sorvenat::gateway {
namespace {

// Called only for a status other than kOk. Any status besides kNotRepresentable falls through to
// the general range error.
GatewayError term_error(const update::UpdateOutcome& outcome) {
  // outcome.term counts from 0 and the message from 1, so term 2 is reported as Term 3 and V(:,3).
  const int term = outcome.term + 1;
  if (outcome.status == EigStatus::kNotRepresentable) {
    return failure("sorvenat:rankOneOverflow",
                   format("Term %d: rho*norm(z)^2 overflows for z = U'*V(:,%d); expected rank-one "
                          "terms of finite size.",
                          term, term));
  }
  return failure("sorvenat:outOfRange",
                 format("Term %d: the eigenvalues or eigenvectors could not be made sound within "
                        "the double range (the weights U'*V(:,%d) or the eigenvalues overflow, "
                        "or the solver failed); expected a matrix well inside the double range.",
                        term, term));
}

}  // namespace

std::optional<GatewayError> run_sorvenat_update(const mx_int* nlhs, mx_pointer* plhs,
                                                const mx_int* nrhs, const mx_pointer* prhs) {
  const CallContext context = contract::context_from_environment();
  UpdateProblem problem;
  if (auto fault = check_update_inputs(context, *nlhs, *nrhs, prhs, problem)) return fault;
  const index_t n = problem.n;

  const Made lambda = create_matrix(n, 1);
  if (!usable(lambda, n)) return creation_failure("output lambda", n, 1);
  Made u;
  if (problem.want_vectors) {
    u = create_matrix(n, n);
    // The product is taken in 64 bits: n = 50000 gives 2500000000 elements, more than a signed
    // 32-bit integer holds.
    if (!usable(u, static_cast<std::int64_t>(n) * n)) {
      return creation_failure("eigenvector array U", n, n);
    }
  }

  // One rho per term, as the computation takes them.
  std::vector<double> rho(static_cast<std::size_t>(problem.k));
  // A scalar rho is repeated, so 0.5 with k = 3 becomes {0.5, 0.5, 0.5}. With k = 0 nothing is
  // read, and problem.rho may then be null.
  for (index_t c = 0; c < problem.k; ++c) {
    rho[static_cast<std::size_t>(c)] = problem.rho[problem.rho_per_term ? c : 0];
  }
  update::UpdateArrays arrays;
  arrays.n = n;
  arrays.k = problem.k;
  arrays.lambda0 = problem.lambda0;
  arrays.u0 = problem.u0;
  arrays.v = problem.v;
  arrays.rho = rho.data();
  arrays.lambda = lambda.data;
  arrays.u = problem.want_vectors ? u.data : nullptr;
  const update::UpdateOutcome outcome = update::rank_k_update(context, arrays);
  // plhs is assigned only past this point, so an error return leaves the caller's output slots as
  // they were.
  if (outcome.status != EigStatus::kOk) return term_error(outcome);

  plhs[0] = lambda.handle;
  // nlhs is at most 2 after the checks, so this holds exactly when want_vectors had u created.
  if (*nlhs >= 2) plhs[1] = u.handle;
  return std::nullopt;
}

const GatewayFunction kModuleFunction = run_sorvenat_update;

}  // namespace sorvenat::gateway
