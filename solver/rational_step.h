// The zero of a three-pole rational model, found by a safeguarded iteration.
#pragma once

#include "solver/types.h"

namespace sorvenat {

// Finds the zero x = eta, near 0, of
//
//     g(x) = c + w1/(p1 - x) + w2/(p2 - x) + w3/(p3 - x),
//
// with p1 < p2 < p3 and 0 strictly inside the bracketing pair of poles:
// (p2, p3) when `origin_left` is true, (p1, p2) otherwise. `f_init` must be
// g(0). `iter` = 2 asks for a starting guess from a two-pole quadratic (the
// only place `c` is read); any other value starts from 0. At most 19
// corrections; the last iterate is returned whether or not it converged.
//
// Reentrant: the scratch lives on the stack, and the scale factors are
// compile-time constants (step_scaling.h).
double rational_step(index_t iter, bool origin_left, double c, const double* poles,
                     const double* weights, double f_init);

}  // namespace sorvenat
