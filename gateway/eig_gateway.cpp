// The work of one call of sorvenat_eig(d, z, rho): checks, arrays, one
// rank_one_eig per page.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "contract/call_environment.h"
#include "driver/execution_plan.h"
#include "driver/parallel_for.h"
#include "eig/rank_one_eig.h"
#include "gateway/eig_input_checks.h"
#include "gateway/eig_status_errors.h"
#include "gateway/gateway.h"
#include "gateway/input_checks.h"
#include "gateway/made_arrays.h"

namespace sorvenat::gateway {
namespace {

// Threads for the pages: the default plan counts threads by the (root,
// pole) pairs of the work, n^2 per page, so the pages are planned as one
// problem of order n*sqrt(p) (the same pairs), never more threads than
// pages. A page large enough for threads of its own gets them inside
// rank_one_eig, and the pages then run one after the other instead.
int page_threads(const CallContext& context, index_t n, mx_int pages) {
  if (pages <= 1 || plan_for(context, n).threads > 1) return 1;
  const double order = std::ceil(n * std::sqrt(static_cast<double>(pages)));
  const auto pooled =
      static_cast<index_t>(std::min(order, static_cast<double>(kMaxOrderWithVectors)));
  const int threads = plan_for(context, pooled).threads;
  return std::min(threads, static_cast<int>(pages));
}

// Solves pages first .. last - 1; each writes only its own column of lambda
// and its own n-by-n slice of Q (a thread's pages are contiguous, so threads
// share at most the cache lines at the ends of their blocks).
void solve_pages(const CallContext& context, const EigProblem& problem, double* lambda, double* q,
                 std::int64_t first, std::int64_t last, std::vector<EigStatus>& status) {
  const auto n = static_cast<std::size_t>(problem.n);
  for (std::int64_t k = first; k < last; ++k) {
    const auto offset = static_cast<std::size_t>(k) * n;
    const double rho = problem.rho[problem.rho_per_page ? k : 0];
    double* q_page = q != nullptr ? q + offset * n : nullptr;
    status[static_cast<std::size_t>(k)] = rank_one_eig(
        context, std::span<const double>(problem.d + offset, n),
        std::span<const double>(problem.z + offset, n), rho, std::span<double>(lambda + offset, n),
        q_page, problem.n, problem.accurate ? EigAccuracy::kRelative : EigAccuracy::kNormwise);
  }
}

}  // namespace

const char kFunctionName[] = "sorvenat_eig";

std::optional<GatewayError> run_gateway(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs,
                                        const mx_pointer* prhs) {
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
    std::vector<EigStatus> status(static_cast<std::size_t>(pages), EigStatus::kOk);
    const int threads = page_threads(context, n, pages);
    const std::int64_t p = pages;
    parallel_for(threads, [&](int t) {
      solve_pages(context, problem, lambda.data, q.data, p * t / threads, p * (t + 1) / threads,
                  status);
    });
    // The first page that failed decides, whatever the threads' order.
    for (std::int64_t k = 0; k < pages; ++k) {
      if (status[static_cast<std::size_t>(k)] != EigStatus::kOk) {
        return eig_status_error(status[static_cast<std::size_t>(k)], k, pages);
      }
    }
  }
  plhs[0] = lambda.handle;
  if (*nlhs >= 2) plhs[1] = q.handle;
  return std::nullopt;
}

}  // namespace sorvenat::gateway
