// Families of arrowheads [diag(d) z; z' alpha] for the accuracy tests:
// seeded, the same on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sorvenat::reliability {

struct ArrowheadCase {
  std::vector<double> d, z;
  double alpha = 0.0;
};

struct ArrowheadFamily {
  std::string name;
  std::vector<ArrowheadCase> cases;
  bool relative = false;  // the relative bounds are asked of the 'accurate' path
};

// Normwise families (random, graded, clustered and every deflation: zero
// weights, equal and close poles, alpha on a pole, outside and inside the
// poles, d in any order, tiny weights) and the relative ones (graded over
// 30 decades, clusters near 0, roots near 0 between poles of both signs,
// and the worked examples of the literature on forward-stable arrowhead
// methods, reconstructed from their descriptions).
std::vector<ArrowheadFamily> arrowhead_families();

// `count` arrowheads no family above was written for: n uniform in 1..200,
// the whole problem at a random scale 2^-300 .. 2^300, z at its own scale,
// and per case a random pole layout (uniform, integer runs of equal poles,
// chains of adversarially close poles a few ulps to 1e-9 apart, geometric
// grading), zero weights mixed in, alpha below, among, on or above the
// poles, d shuffled.
ArrowheadFamily arrowhead_survey(int count, std::uint64_t seed);

}  // namespace sorvenat::reliability
