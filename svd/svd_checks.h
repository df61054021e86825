// What the doors check of an SVD they are handed, in O(rows r): finite
// values, s >= 0, and the part of U's and V's orthonormality that is cheap
// to see: every column of unit length and, for two probe vectors g (all
// ones and a fixed pattern of signs, scaled to unit length), |U'(U g) - g|
// within kOrthonormalTolerance in every entry. A dense U'U would cost
// O(rows r^2), as much as the update itself; the probes catch a basis that
// is not one (columns not orthogonal by more than the tolerance in the
// directions the probes see), not every rounding-level defect.
#pragma once

#include <span>

#include "svd/svd_modify.h"

namespace sorvenat::svd {

inline constexpr double kOrthonormalTolerance = 0x1p-20;

enum class SvdFault { kNone, kNotFinite, kNegativeSingularValue, kNotOrthonormal, kOverflow };

// The factors of `in`, then the data vectors (x, or a and b), in that order.
SvdFault check_svd_values(const SvdInput& in, std::span<const double> first,
                          std::span<const double> second, int threads);

}  // namespace sorvenat::svd
