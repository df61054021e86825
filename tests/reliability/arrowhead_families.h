// Families of arrowheads [diag(d) z; z' alpha] for the accuracy tests:
// seeded, the same on every machine.
#pragma once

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

}  // namespace sorvenat::reliability
