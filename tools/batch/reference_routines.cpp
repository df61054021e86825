/*
 * Unpacks arguments passed by address and forwards them to the library's value forms: the two
 * scalar results are stored through eta and lam, while eigen_update first gathers its arguments in
 * a SecularArrays.
 */
#include "tools/batch/reference_routines.h"

#include "driver/eigen_update.h"
#include "driver/execution_plan.h"
#include "solver/rational_step.h"
#include "solver/secular_root.h"

namespace sorvenat::reference {

void rational_step(const index_t* iter, const logical_t* origin_left, const double* c,
                   const double* poles, const double* weights, const double* f_init, double* eta) {
  // Only the lowest bit counts: -1 and 1 are true, 0 and 2 false.
  const bool left = (*origin_left & 1) != 0;
  *eta = sorvenat::rational_step(*iter, left, *c, poles, weights, *f_init);
}

void secular_root(const index_t* n, const index_t* i, const double* d, const double* z,
                  double* delta, const double* rho, double* lam) {
  *lam = sorvenat::secular_root(*n, *i, d, z, delta, *rho);
}

void eigen_update(const CallContext& context, const index_t* want_vectors, const index_t* n,
                  double* lambda, double* work, const index_t* ldw, const double* rho,
                  const double* d, double* z, double* q, const index_t* ldq) {
  const bool vectors = *want_vectors == 1;
  SecularArrays a;
  a.n = *n;
  a.rho = *rho;
  a.d = d;
  a.z = z;
  a.lambda = lambda;
  a.work = work;
  a.ldw = *ldw;
  // Without vectors the caller's q is replaced by null, so its address does not reach the update.
  a.q = vectors ? q : nullptr;
  a.ldq = *ldq;
  sorvenat::eigen_update(plan_for(context, *n), a);
}

}  // namespace sorvenat::reference
