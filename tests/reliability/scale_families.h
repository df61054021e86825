// Valid inputs spread over the whole double range: d strictly ascending, z
// without zeros, rho > 0, and nothing else asked of them (sum z_j^2 may be
// far above 1). Each distribution draws the scales of the poles, of rho and
// of the weights independently; every case is conditioned on an answer
// doubles can hold comfortably, max|d| + rho*||z||^2 <= 1e305 (the draw is
// repeated until it holds).
//
// Magnitudes "log-uniform over [1e-a, 1e+a]" are 2^t (1 + f) with the binary
// exponent t uniform over the integers in +-a log2(10) and f uniform on
// [0, 1): made with ldexp alone, so that the cases are the same on every
// machine and library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/reliability/hard_families.h"
#include "tests/reliability/random_source.h"

namespace sorvenat::reliability {

struct ScaleDistribution {
  std::string name;
  std::string description;
  std::uint64_t salt;  // keeps the cases of each distribution apart
  SecularProblem (*draw)(Random& random, int n);
};

// 1, 2, 3, 4, 5, 8, 20, 50: the closed forms, the smallest orders of the
// iterations and a few larger ones.
const std::vector<int>& scale_orders();

// "scales"           spread of d, rho and every |z_j| log-uniform over
//                    [1e-150, 1e150], independently
// "one weight scale" spread, rho and a weight scale W log-uniform over
//                    [1e-150, 1e150]; |z_j| = W * [0.5, 1)
// "wide rho"         rho log-uniform over [1e-300, 1e300], spread over
//                    [1e-150, 1e150], |z_j| in [0.5, 1)
// "offset poles"     d = c + s * [0, 1) with |c| log-uniform over
//                    [1e-150, 1e150] (either sign) and s / |c| over
//                    [1e-12, 1]; rho and W as in "one weight scale"
// "subnormal gaps"   half the poles integer multiples of 2^-1074 below
//                    2^e (e from 7 to 52), the rest spread as in "scales";
//                    rho and W as in "one weight scale"
// d = spread * (distinct sorted uniform on [-1, 1)) but where said; the
// signs of z are random.
std::vector<ScaleDistribution> scale_distributions();

// Case `index` under `seed`: the order uniform over scale_orders(), then the
// data. The same (distribution, seed, index) gives the same case.
SecularProblem scale_case(const ScaleDistribution& distribution, std::uint64_t seed,
                          std::uint64_t index);

// The users' reproductions: silent wrong answers and refusals at extreme
// scales, each a valid input with a representable answer.
std::vector<HardCase> scale_reproductions();

}  // namespace sorvenat::reliability
