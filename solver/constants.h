// Constants shared by the iterations of the secular equation solver. Each
// one is used by every path that evaluates f (one root at a time and side
// by side in lanes), so that the same estimate meets the same test.
#pragma once

#include "solver/types.h"

namespace sorvenat {

// Unit roundoff of IEEE double, 2^-53: the unit of every convergence test.
// A fixed constant rather than a run-time measurement, so that every build
// tests against exactly the same bound.
inline constexpr double kEpsilon = 0x1p-53;
static_assert(kEpsilon == 1.1102230246251565e-16);

// Evaluations of f per root, for the largest-root and the interior-root
// iteration alike: the test is applied after evaluations 1..29, so at most 29
// corrections are made and the 30th estimate is returned untested. Both
// iterations converge quadratically (or better) once the models fit, so a
// root that has not met its test after a couple of dozen corrections is one
// whose models do not fit; the search of bracket_search.h finishes those.
inline constexpr index_t kMaxEvaluations = 30;

// The rounding-error bound of an evaluation of f (largest_root.cpp,
// interior_steps.cpp) is a sum of allowances in units of eps:
//
// - kTermErrorWeight per unit of |term| for every pole term z_j (z_j /
//   delta_j): two roundings of its own (the division and the product) and
//   the error that delta_j carries, formed by two subtractions and then
//   corrected in place by one subtraction per step. Eight covers these with
//   a margin. Every term below the origin pole has one sign and every term
//   above it the other, so the allowances of all terms add up to
//   8 (|psi| + |phi|): (phi - psi) 8 for an interior root, -(psi + phi) 8
//   for the largest.
// - The sum of the partial sums (|running psi| + running phi): each
//   addition of a sum rounds by at most eps times the partial sum it makes.
// - A few units of 1/rho and of the origin term (kOriginTermErrorWeight for
//   an interior root: its division, its product and the addition that brings
//   it into w) for the additions that assemble w.
// - |tau| times the slope of f: an estimate is held to one rounding of
//   tau, which moves f by eps |tau| f'.
inline constexpr double kTermErrorWeight = 8.0;
inline constexpr double kOriginTermErrorWeight = 3.0;

}  // namespace sorvenat
