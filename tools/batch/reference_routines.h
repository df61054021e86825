// The three routines of the reference cases in the form their vectors are
// written for: every argument by address, flags as logical values (true is
// all bits set, false 0, read by the lowest bit). Thin adapters over the
// value forms the library uses; only the batch tool calls them.
#pragma once

#include <cstdint>

#include "driver/call_context.h"
#include "solver/types.h"

namespace sorvenat::reference {

using logical_t = std::int32_t;

void rational_step(const index_t* iter, const logical_t* origin_left, const double* c,
                   const double* poles, const double* weights, const double* f_init, double* eta);

void secular_root(const index_t* n, const index_t* i, const double* d, const double* z,
                  double* delta, const double* rho, double* lam);

// want_vectors = 1: eigenvalues and eigenvectors; any other value:
// eigenvalues only (q is not written). The plan comes from the context.
void eigen_update(const CallContext& context, const index_t* want_vectors, const index_t* n,
                  double* lambda, double* work, const index_t* ldw, const double* rho,
                  const double* d, double* z, double* q, const index_t* ldq);

}  // namespace sorvenat::reference
