/*
 * Solves a batch of independent eigenproblems, one per column of d and z, and hands lambda and Q
 * back to the host. run_eig_form reads the call context, has the inputs checked, makes the output
 * arrays and then lets solve_pages run one solver call per page. The page functions share the
 * problem, which they only read, and the outputs, where page k writes its own slice. The output
 * slots are assigned last, so a fault returns before plhs is touched.
 */
#include "gateway/eig_run.h"

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "arrow/arrowhead_eig.h"
#include "arrow/hermitian_eig.h"
#include "contract/call_environment.h"
#include "eig/pages.h"
#include "eig/rank_one_eig.h"
#include "gateway/complex_arrays.h"
#include "gateway/eig_status_errors.h"
#include "gateway/made_arrays.h"

namespace sorvenat::gateway {
namespace {

// The outputs: lambda, order-by-p, and Q, order-by-order-by-p, real or
// complex (no Q without vectors).
struct Outputs {
  Made lambda;
  Made q;
  MadeComplex q_complex;
};

EigAccuracy accuracy_of(const EigProblem& problem) {
  return problem.accurate ? EigAccuracy::kRelative : EigAccuracy::kNormwise;
}

// Page k of a real z: its column of lambda and its slice of Q.
EigStatus solve_real_page(const CallContext& context, const EigProblem& problem, const Outputs& out,
                          std::int64_t k) {
  const auto n = static_cast<std::size_t>(problem.n);
  const auto order = static_cast<std::size_t>(problem.order);
  const double scalar = problem.scalar[problem.scalar_per_page ? k : 0];
  // d and z advance by n a page but lambda and Q by order, which differ for an arrowhead: with n =
  // 2 and order 3, page k = 2 reads d from element 4 and writes lambda from element 6 and Q from
  // element 18.
  const std::span<const double> d(problem.d + k * n, n);
  const std::span<const double> z(problem.z + k * n, n);
  const std::span<double> lambda(out.lambda.data + k * order, order);
  // Without vectors no Q array was made, and the solver gets a null q.
  double* q = out.q.data != nullptr ? out.q.data + k * order * order : nullptr;
  const auto ldq = static_cast<std::ptrdiff_t>(order);
  return problem.form == EigForm::kArrowhead
             ? arrowhead_eig(context, d, z, scalar, lambda, q, ldq, accuracy_of(problem))
             : rank_one_eig(context, d, z, scalar, lambda, q, problem.order, accuracy_of(problem));
}

// Page k of a complex z: Q's slice straight into a host that interleaves
// complex elements, else through a page of its own.
EigStatus solve_complex_page(const CallContext& context, const EigProblem& problem,
                             const Outputs& out, std::int64_t k) {
  const auto n = static_cast<std::size_t>(problem.n);
  const auto order = static_cast<std::size_t>(problem.order);
  const double scalar = problem.scalar[problem.scalar_per_page ? k : 0];
  const std::span<const double> d(problem.d + k * n, n);
  const std::span<const std::complex<double>> z(problem.z_complex.data + k * n, n);
  const std::span<double> lambda(out.lambda.data + k * order, order);
  const std::size_t offset = k * order * order;
  std::vector<std::complex<double>> page;
  std::complex<double>* q = nullptr;
  if (problem.want_vectors) {
    q = interleaved_elements(out.q_complex, offset);
    if (q == nullptr) {
      // order is at least 1 here, since run_eig_form skips empty problems, so a page that is not
      // empty reliably tells the store below that q points into it.
      page.resize(order * order);
      q = page.data();
    }
  }
  const auto ldq = static_cast<std::ptrdiff_t>(order);
  const EigStatus status =
      problem.form == EigForm::kArrowhead
          ? hermitian_arrowhead_eig(context, d, z, scalar, lambda, q, ldq, accuracy_of(problem))
          : hermitian_eig(context, d, z, scalar, lambda, q, ldq, accuracy_of(problem));
  // A failed page is not copied to Q; its status goes back instead.
  if (status == EigStatus::kOk && !page.empty()) store_complex(out.q_complex, offset, page);
  return status;
}

// Makes lambda and, with vectors, Q: order 3 with 4 pages needs 12 and 36 elements. The counts are
// formed in 64 bits, and lambda is tested before Q is made.
std::optional<GatewayError> make_outputs(const EigProblem& problem, Outputs& out) {
  const index_t order = problem.order;
  const auto pages = static_cast<mx_int>(problem.pages);
  // Nothing larger than lambda is made without vectors: the solvers only
  // read d and z, so the caller's arrays need no copies.
  out.lambda = create_matrix(order, pages);
  if (!usable(out.lambda, static_cast<std::int64_t>(order) * pages)) {
    return creation_failure("output lambda", order, pages);
  }
  if (!problem.want_vectors) return std::nullopt;
  const std::int64_t elements = static_cast<std::int64_t>(order) * order * pages;
  // The array is assigned inside the test. Only one of q and q_complex is filled, by the type of
  // z, and run_eig_form must pick the same one for plhs[1].
  const bool made =
      problem.complex ? usable(out.q_complex = create_complex_pages(order, order, pages), elements)
                      : usable(out.q = create_pages(order, order, pages), elements);
  if (!made) return creation_failure("eigenvector array Q", order, order, pages);
  return std::nullopt;
}

}  // namespace

std::optional<GatewayError> run_eig_form(EigForm form, const mx_int* nlhs, mx_pointer* plhs,
                                         const mx_int* nrhs, const mx_pointer* prhs) {
  const CallContext context = contract::context_from_environment();
  EigProblem problem;
  if (auto fault = check_eig_inputs(form, *nlhs, *nrhs, prhs, problem)) return fault;
  Outputs out;
  if (auto fault = make_outputs(problem, out)) return fault;

  // An empty problem skips the solve but still returns its arrays, which have no elements. An
  // arrowhead with n = 0 has order 1 and is solved.
  if (static_cast<std::int64_t>(problem.order) * problem.pages > 0) {
    const PagePlan plan = plan_pages(context, problem.order, problem.pages);
    const PageFailure failed = solve_pages(problem.pages, plan.threads, [&](std::int64_t k) {
      return problem.complex ? solve_complex_page(plan.page_context, problem, out, k)
                             : solve_real_page(plan.page_context, problem, out, k);
    });
    if (failed.status != EigStatus::kOk) {
      return eig_status_error(form, failed.status, failed.page, problem.pages);
    }
  }
  plhs[0] = out.lambda.handle;
  if (*nlhs >= 2) plhs[1] = problem.complex ? out.q_complex.handle : out.q.handle;
  return std::nullopt;
}

}  // namespace sorvenat::gateway
