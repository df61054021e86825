#include "tests/reliability/accurate_families.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/reliability/random_source.h"

namespace sorvenat::reliability {
namespace {

std::vector<int> orders(bool large) {
  return large ? std::vector<int>{500, 1000} : std::vector<int>{20, 80, 200};
}

// rho such that f(lambda) = 1/rho + sum z_j^2/(d_j - lambda) vanishes to
// first order at `target`: 1/rho = -f(0) - target f'(0) + 1/rho. Rounding
// rho moves that root by about eps |1/rho| / f'(0); the truth is taken from
// the rounded data anyway.
double rho_for_root_near(const std::vector<double>& d, const std::vector<double>& z,
                         double target) {
  long double sum = 0, slope = 0;
  for (std::size_t j = 0; j < d.size(); ++j) {
    const long double w = static_cast<long double>(z[j]) * z[j];
    sum += w / d[j];
    slope += w / (static_cast<long double>(d[j]) * d[j]);
  }
  return static_cast<double>(1.0L / (-sum - target * slope));
}

EigCase root_near_zero(int n, double target, unsigned long long seed) {
  Random random(seed);
  EigCase c;
  c.name = "n=" + std::to_string(n) + " root near " + std::to_string(target).substr(0, 5);
  for (int j = 0; j < n; ++j) {
    // More weight below 0, so that f(0) < 1/rho can be made to vanish.
    const double magnitude = random.uniform(0.05, 1.0);
    c.d.push_back(j % 3 == 0 ? magnitude : -magnitude);
    c.z.push_back(random.uniform(0.1, 1.0) * random.sign());
  }
  c.rho = rho_for_root_near(c.d, c.z, target);
  return c;
}

EigCase graded(int n, bool both_signs, double rho, unsigned long long seed) {
  Random random(seed);
  EigCase c;
  c.name = "n=" + std::to_string(n) + (rho < 0 ? " rho<0" : " rho>0");
  for (int j = 0; j < n; ++j) {
    const double decade = -30.0 + 30.0 * j / (n - 1);
    const double pole = std::pow(10.0, decade) * random.uniform(1.0, 1.5);
    c.d.push_back(both_signs ? pole * random.sign() : pole);
    c.z.push_back(random.uniform(0.1, 1.0) * random.sign());
  }
  std::reverse(c.d.begin(), c.d.end());  // any order
  c.rho = rho;
  return c;
}

EigCase spread_weights(int n, double rho, unsigned long long seed) {
  Random random(seed);
  EigCase c;
  c.name = "n=" + std::to_string(n) + (rho < 0 ? " rho<0" : " rho>0");
  for (int j = 0; j < n; ++j) {
    c.d.push_back(random.uniform(-1.0, 1.0));
    c.z.push_back(std::pow(10.0, -8.0 * random.uniform()) * random.sign());
  }
  c.rho = rho;
  return c;
}

// Few distinct poles, each repeated, some weights zero; a root near 0 and
// rho < 0 (the poles are negated on the way).
EigCase deflated(int n, double target, unsigned long long seed) {
  Random random(seed);
  std::vector<double> values;
  for (int k = 0; k < std::max(4, n / 3); ++k) {
    const double magnitude = random.uniform(0.05, 1.0);
    values.push_back(k % 3 == 0 ? -magnitude : magnitude);  // negated below
  }
  EigCase c;
  c.name = "n=" + std::to_string(n) + " target " + std::to_string(target).substr(0, 5);
  for (int j = 0; j < n; ++j) {
    c.d.push_back(values[static_cast<std::size_t>(random.integer(0, values.size() - 1))]);
    c.z.push_back(random.integer(0, 4) == 0 ? 0.0 : random.uniform(0.1, 1.0) * random.sign());
  }
  c.z[0] = 0.5;
  // The problem as solved is -d with |rho|: its root near -target.
  std::vector<double> negated(c.d);
  for (double& x : negated) x = -x;
  std::vector<double> pooled_d, pooled_z;
  for (std::size_t j = 0; j < c.d.size(); ++j) {
    if (c.z[j] != 0) pooled_d.push_back(negated[j]), pooled_z.push_back(c.z[j]);
  }
  c.rho = -rho_for_root_near(pooled_d, pooled_z, -target);
  return c;
}

std::vector<EigCase> small_orders() {
  std::vector<EigCase> cases;
  // 1: d + rho z^2 near 0, near the pole, both signs of rho.
  cases.push_back({"n=1 near 0", {-1.0}, {1.0}, 1.0 + 1e-10});
  cases.push_back({"n=1 near pole", {0.75}, {1e-9}, -3.0});
  cases.push_back({"n=1 downdate to near 0", {2.0}, {0.5}, -8.0 + 1e-12});
  // 2: a root near 0 between poles of opposite signs; roots near poles.
  cases.push_back({"n=2 root near 0", {-1.0, 2.0}, {1.0, 1.0}, 2.0 - 1e-9});
  cases.push_back({"n=2 near poles", {1e-20, 1.0}, {1e-8, 1.0}, 0.5});
  cases.push_back({"n=2 rho<0 near 0", {1.0, -2.0}, {0.75, 0.5}, -1.0 / (0.5625 - 0.125) + 1e-11});
  // 2 after deflation: equal poles and zeros around them.
  cases.push_back(
      {"n=5 two poles left", {-1.0, 3.0, -1.0, 0.0, 3.0}, {0.5, 1.0, 0.5, 0.0, 0.0}, 1.5});
  return cases;
}

}  // namespace

std::vector<EigFamily> accurate_families(bool large) {
  std::vector<EigFamily> families(6);
  families[0].name = "root near 0, poles of both signs";
  families[1].name = "graded poles, 30 decades";
  families[2].name = "graded poles of both signs";
  families[3].name = "weights 1e-8..1";
  families[4].name = "deflated: repeats, zeros, rho<0";
  families[5].name = "orders 1 and 2";
  unsigned long long seed = 13000;
  for (const int n : orders(large)) {
    for (const double target : {1e-3, 1e-8, 1e-13}) {
      if (n == 200 && target != 1e-13) continue;  // the hardest one at order 200
      families[0].cases.push_back(root_near_zero(n, target, ++seed));
    }
    for (const double rho : {1.0, -1.0}) {
      families[1].cases.push_back(graded(n, false, rho, ++seed));
      families[2].cases.push_back(graded(n, true, rho, ++seed));
      families[3].cases.push_back(spread_weights(n, rho, ++seed));
    }
    families[4].cases.push_back(deflated(n, 1e-10, ++seed));
  }
  if (large) {
    families.pop_back();  // the small orders are the same at any size
  } else {
    families[5].cases = small_orders();
  }
  return families;
}

}  // namespace sorvenat::reliability
