/*
 * Draws random secular problems at scales from tiny to huge, and holds a fixed list of hard ones.
 * scale_case seeds a generator for one case, picks an order, then calls the distribution's draw
 * function until the result passes the norm and representability tests. The draw functions share
 * that generator, so an added draw changes the numbers after it. Poles come out sorted and
 * distinct, and weights nonzero.
 */
#include "tests/reliability/scale_families.h"

#include <cmath>
#include <set>

#include "tests/reliability/decomposition_checks.h"

namespace sorvenat::reliability {
namespace {

constexpr double kLog2Of10 = 3.321928094887362;
constexpr long double kLargestDataNorm = 1e305L;

// Log-uniform over about [10^low, 10^high): see the header.
double magnitude(Random& random, double low, double high) {
  // For -150 and 150 the products are about -498.3 and 498.3, so the exponent runs from -498 to
  // 497 and results span about 2^-498 to 2^498. The 1 taken off leaves room for the factor 1 + f,
  // which can nearly double the value.
  const long long bottom = std::llround(low * kLog2Of10);
  const long long top = std::llround(high * kLog2Of10) - 1;
  return std::ldexp(1.0 + random.uniform(), static_cast<int>(random.integer(bottom, top)));
}

template <class Draw>
std::vector<double> distinct_sorted(int n, Draw draw) {
  // The set drops repeated draws and sorts the rest. The loop ends only if draw can produce at
  // least n different doubles, so check a narrow range against the largest order.
  std::set<double> values;
  while (static_cast<int>(values.size()) < n) values.insert(draw());
  return {values.begin(), values.end()};
}

std::vector<double> spread_poles(Random& random, int n) {
  const double spread = magnitude(random, -150, 150);
  return distinct_sorted(n, [&] { return spread * random.uniform(-1.0, 1.0); });
}

std::vector<double> independent_weights(Random& random, int n) {
  std::vector<double> z(n);
  for (double& value : z) value = random.sign() * magnitude(random, -150, 150);
  return z;
}

std::vector<double> weights_of_one_scale(Random& random, int n, double scale) {
  std::vector<double> z(n);
  for (double& value : z) value = random.sign() * scale * random.uniform(0.5, 1.0);
  return z;
}

SecularProblem scales(Random& random, int n) {
  std::vector<double> d = spread_poles(random, n);
  const double rho = magnitude(random, -150, 150);
  return {std::move(d), independent_weights(random, n), rho};
}

SecularProblem one_weight_scale(Random& random, int n) {
  std::vector<double> d = spread_poles(random, n);
  const double rho = magnitude(random, -150, 150);
  return {std::move(d), weights_of_one_scale(random, n, magnitude(random, -150, 150)), rho};
}

SecularProblem wide_rho(Random& random, int n) {
  std::vector<double> d = spread_poles(random, n);
  const double rho = magnitude(random, -300, 300);
  return {std::move(d), weights_of_one_scale(random, n, 1.0), rho};
}

SecularProblem offset_poles(Random& random, int n) {
  const double offset = random.sign() * magnitude(random, -150, 150);
  // The spread is at least about 2^-40 of the offset, and doubles there lie at most 2^-52 of it
  // apart, so even the tightest cluster offers some 4096 values for 50 poles.
  const double spread = std::abs(offset) * magnitude(random, -12, 0);
  std::vector<double> d = distinct_sorted(n, [&] { return offset + spread * random.uniform(); });
  const double rho = magnitude(random, -150, 150);
  return {std::move(d), weights_of_one_scale(random, n, magnitude(random, -150, 150)), rho};
}

SecularProblem subnormal_gaps(Random& random, int n) {
  const int tiny = (n + 1) / 2;
  const long long span = 1LL << random.integer(7, 52);
  std::vector<double> d = distinct_sorted(tiny, [&] {
    return std::ldexp(static_cast<double>(random.integer(-span, span - 1)), -1074);
  });
  const double spread = magnitude(random, -150, 150);
  std::set<double> poles(d.begin(), d.end());
  while (static_cast<int>(poles.size()) < n) {
    const double pole = spread * random.uniform(-1.0, 1.0);
    // Only normal doubles are added, so the tiny poles keep their share: order 5 gets 3 tiny poles
    // and 2 spread ones.
    if (std::abs(pole) >= 0x1p-1022) poles.insert(pole);
  }
  const double rho = magnitude(random, -150, 150);
  return {{poles.begin(), poles.end()},
          weights_of_one_scale(random, n, magnitude(random, -150, 150)),
          rho};
}

}  // namespace

const std::vector<int>& scale_orders() {
  static const std::vector<int> orders = {1, 2, 3, 4, 5, 8, 20, 50};
  return orders;
}

// Salts must differ, or two distributions would start from the same generator state for the same
// seed and index.
std::vector<ScaleDistribution> scale_distributions() {
  return {
      {"scales", "spread, rho and every |z_j| log-uniform over [1e-150, 1e150]", 0x7363616c6573ULL,
       scales},
      {"one weight scale", "spread, rho, W log-uniform over [1e-150, 1e150]; |z_j| = W [0.5, 1)",
       0x6f6e6577ULL, one_weight_scale},
      {"wide rho", "rho over [1e-300, 1e300], spread over [1e-150, 1e150], |z_j| in [0.5, 1)",
       0x77696465ULL, wide_rho},
      {"offset poles", "d = c + s [0, 1), |c| over [1e-150, 1e150], s/|c| over [1e-12, 1]",
       0x6f666673ULL, offset_poles},
      {"subnormal gaps", "half the poles k 2^-1074 with |k| < 2^(7..52), the rest spread",
       0x7375626eULL, subnormal_gaps},
  };
}

SecularProblem scale_case(const ScaleDistribution& distribution, std::uint64_t seed,
                          std::uint64_t index) {
  // One generator per case, so that any case can be drawn alone.
  Random random(Random(seed ^ distribution.salt).next() + index * 0xd1342543de82ef95ULL);
  const std::vector<int>& orders = scale_orders();
  const int n = orders[random.next() % orders.size()];
  // The order is drawn before the loop, so rejected draws do not shift the mix of orders.
  // Rejection does occur: in "scales", rho and a weight both near 1e120 give rho*z^2 near 1e360,
  // beyond the limit.
  for (;;) {
    SecularProblem problem = distribution.draw(random, n);
    if (data_norm(problem) <= kLargestDataNorm && answer_representable(problem)) return problem;
  }
}

std::vector<HardCase> scale_reproductions() {
  const double subnormal = 0x1p-1074;
  // Squares matter here: 1.5e-162 squared is 2.25e-324, less than half the smallest positive
  // double (about 4.94e-324), so it rounds to zero in double arithmetic although the weight is not
  // zero.
  return {
      {"largest root, rho 1e19, weights 1e-10", {{0, 1, 2}, {0.5, 1e-10, 1e-10}, 1e19}},
      {"largest root, rho 1e9, weights 1e-12, spread 2e-10",
       {{0, 1e-10, 2e-10}, {0.5, 1e-12, 1e-12}, 1e9}},
      {"order 2, pole gap 1e-300", {{0, 1e-300}, {0.5, 0.5}, 1.0}},
      {"rho 1e-160 against a spread of 3", {{0, 1, 2, 3}, {0.5, 0.5, 0.5, 0.5}, 1e-160}},
      {"order 2, rho 1e200", {{0, 1}, {0.6, 0.8}, 1e200}},
      {"weight 1e-170 whose square underflows", {{0, 1, 2}, {0.8, 1e-170, 0.6}, 1.0}},
      {"weight 1.5e-162 whose square underflows", {{0, 1, 2, 3}, {0.6, 1.5e-162, 0.6, 0.5}, 1.0}},
      {"subnormal pole gaps", {{0, 2 * subnormal, 5 * subnormal}, {0.6, 0.6, 0.5}, 1.0}},
      {"interior roots, data 1e-77, weights 1e-87",
       {{1e-77, 2e-77, 3e-77, 4e-77, 5e-77}, {1e-87, 1e-87, 1e-87, 1e-87, 1e-87}, 1e92}},
      {"interior root, data 1e-128, one weight 5e-36",
       {{3e-128, 4e-128, 4.3e-128, 5.3e-128, 9.5e-128},
        {2.4e-44, 5e-36, -4.3e-15, 5.9e-23, -3.2e-57},
        2e-99}},
      {"eigenvectors, poles 1e-146 that differ by 1e-155",
       {{1e-146, 1.0000000010000001e-146, 1.000000002e-146}, {1e10, 1.1e10, 1.2e10}, 1e40}},
  };
}

}  // namespace sorvenat::reliability
