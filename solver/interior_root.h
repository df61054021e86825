// An interior root of the secular equation, d_i < lambda_i < d_{i+1}, n >= 3.
#pragma once

#include "solver/bracket_search.h"
#include "solver/types.h"

namespace sorvenat {

// Where the iteration stopped: the origin pole k (0-based) and its side of
// the root's interval, the last estimate tau (lambda_i = d_k + tau) with its
// bracket, and whether the stopping test held there.
struct InteriorRootEnd {
  index_t k;
  bool origin_left;  // the origin is the interval's lower pole
  Bracket bracket;
  bool converged;
};

// Root i, 1 <= i <= n - 1. Writes delta(1..n) = d_j - lambda_i (held relative
// to the origin pole, d_i or d_{i+1}) and `lam`, the last estimate whether or
// not the test held. Reentrant.
InteriorRootEnd interior_root(index_t n, index_t i, const double* d, const double* z, double* delta,
                              double rhoinv, double* lam);

// After the iteration: when its test did not hold, continues inside the
// root's interval, from the iteration's bracket where its ends check out,
// until the test holds, and rewrites delta (now (d_j - d_k) - tau, formed
// from d) and `lam`; end.bracket.tau becomes the root's offset. Returns
// false, with lam = NaN, only when f is NaN.
bool finish_interior_root(index_t n, const double* d, const double* z, double* delta, double rhoinv,
                          InteriorRootEnd& end, double* lam);

}  // namespace sorvenat
