#include "gateway/gateway.h"
#include "contract/call_environment.h"

#include "gateway/gateway_error.h"
#include "gateway/input_checks.h"
#include "gateway/made_arrays.h"
#include "gateway/result_checks.h"
#include "guard/guarded_update.h"

namespace sorvenat::gateway {

std::optional<GatewayError> run_sorvenat(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs,
                                         const mx_pointer* prhs) {
  const CallContext context = contract::context_from_environment();
  Problem problem;
  if (auto fault = check_inputs(*nlhs, *nrhs, prhs, problem)) {
    return fault;
  }
  const index_t n = problem.n;

  // Private copies: the solver's d and z are written there (z is
  // overwritten by the driver, both are rescaled for data of extreme scale);
  // the caller's arrays are only ever read.
  const char* input_names[3] = {"copy of d", "copy of z", "copy of rho"};
  Made copies[3];
  for (int k = 0; k < 3; ++k) {
    copies[k] = duplicate(&prhs[k]);
    if (!usable(copies[k], elements_of(&prhs[k]))) {
      return creation_failure(input_names[k], MX_GETM(&prhs[k]), MX_GETN(&prhs[k]));
    }
  }

  // Without vectors nothing larger than n elements is made: a 1-by-1 matrix
  // stands in for Q and the workspace is one n-vector.
  const index_t m_q = problem.want_vectors ? n : 1;
  const index_t work_length = problem.want_vectors ? n * n : n;
  const index_t one = 1;

  const Made lambda = create_matrix(n, one);
  if (!usable(lambda, n)) {
    return creation_failure("output lambda", n, 1);
  }
  const Made q = create_matrix(m_q, m_q);
  if (!usable(q, static_cast<std::int64_t>(m_q) * m_q)) {
    return creation_failure("eigenvector matrix", m_q, m_q);
  }
  const Made work = create_matrix(work_length, one);
  if (!usable(work, work_length)) {
    return creation_failure("workspace", work_length, 1);
  }

  if (n > 0) {
    guard::GuardedArrays arrays;
    arrays.n = n;
    arrays.want_vectors = problem.want_vectors;
    arrays.d = problem.d;
    arrays.z = problem.z;
    arrays.rho = problem.rho;
    arrays.d_work = copies[0].data;
    arrays.z_work = copies[1].data;
    arrays.lambda = lambda.data;
    arrays.q = q.data;
    arrays.work = work.data;
    // Results are assigned only once they are known to be sound.
    if (const guard::UnsoundResult unsound = guard::guarded_eigen_update(context, arrays);
        unsound.found) {
      return out_of_range(unsound);
    }
  }
  plhs[0] = lambda.handle;
  if (*nlhs >= 2) plhs[1] = q.handle;
  return std::nullopt;
}

const GatewayFunction kModuleFunction = run_sorvenat;

}  // namespace sorvenat::gateway
