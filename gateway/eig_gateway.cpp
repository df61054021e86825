// The work of one call of sorvenat_eig(d, z, rho): checks, arrays, one
// rank_one_eig per page.
#include <cstdint>
#include <span>

#include "contract/call_environment.h"
#include "eig/pages.h"
#include "eig/rank_one_eig.h"
#include "gateway/eig_input_checks.h"
#include "gateway/eig_status_errors.h"
#include "gateway/gateway.h"
#include "gateway/input_checks.h"
#include "gateway/made_arrays.h"

namespace sorvenat::gateway {
namespace {

// Page k: its column of lambda and its n-by-n slice of Q.
EigStatus solve_page(const CallContext& context, const EigProblem& problem, double* lambda,
                     double* q, std::int64_t k) {
  const auto n = static_cast<std::size_t>(problem.n);
  const auto offset = static_cast<std::size_t>(k) * n;
  const double rho = problem.rho[problem.rho_per_page ? k : 0];
  double* q_page = q != nullptr ? q + offset * n : nullptr;
  return rank_one_eig(context, std::span<const double>(problem.d + offset, n),
                      std::span<const double>(problem.z + offset, n), rho,
                      std::span<double>(lambda + offset, n), q_page, problem.n,
                      problem.accurate ? EigAccuracy::kRelative : EigAccuracy::kNormwise);
}

}  // namespace

std::optional<GatewayError> run_sorvenat_eig(const mx_int* nlhs, mx_pointer* plhs,
                                             const mx_int* nrhs, const mx_pointer* prhs) {
  const CallContext context = contract::context_from_environment();
  EigProblem problem;
  if (auto fault = check_eig_inputs(*nlhs, *nrhs, prhs, problem)) return fault;
  const index_t n = problem.n;
  const auto pages = static_cast<mx_int>(problem.pages);

  // Nothing larger than lambda is made without vectors: rank_one_eig only
  // reads d and z, so the caller's arrays need no copies.
  const Made lambda = create_matrix(n, pages);
  if (!usable(lambda, static_cast<std::int64_t>(n) * pages)) {
    return creation_failure("output lambda", n, pages);
  }
  Made q;
  if (problem.want_vectors) {
    q = create_pages(n, n, pages);
    if (!usable(q, static_cast<std::int64_t>(n) * n * pages)) {
      return creation_failure("eigenvector array Q", n, n, pages);
    }
  }

  if (static_cast<std::int64_t>(n) * pages > 0) {
    const PagePlan plan = plan_pages(context, n, pages);
    const PageFailure failed = solve_pages(pages, plan.threads, [&](std::int64_t k) {
      return solve_page(plan.page_context, problem, lambda.data, q.data, k);
    });
    if (failed.status != EigStatus::kOk) return eig_status_error(failed.status, failed.page, pages);
  }
  plhs[0] = lambda.handle;
  if (*nlhs >= 2) plhs[1] = q.handle;
  return std::nullopt;
}

const GatewayFunction kModuleFunction = run_sorvenat_eig;

}  // namespace sorvenat::gateway
