/*
 * Builds the test problems from sorted poles, non-zero weights scaled to just under unit length,
 * and a rho. Each family function seeds its own generator and draws its cases from it in turn, so
 * an added or removed draw changes the later random data of that family but leaves the other
 * families alone. The number of weights has to match the number of poles, and the family functions
 * see to that themselves, since make_case only packs what it is given.
 */
#include "tests/reliability/hard_families.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "tests/reliability/random_source.h"

namespace sorvenat::reliability {
namespace {

// Scales z to a length just below 1: the quotient by the norm is taken in
// long double and then shrunk by a few units, so that sum z_j^2 <= 1 holds
// for the doubles themselves.
std::vector<double> unit_length(std::vector<double> z) {
  // Rounding to double changes an entry by at most 2^-53 of its size, while the scale is lowered
  // by 2^-50, eight times as much, so the squares of the rounded entries still sum to less than 1.
  // At least one entry must be non-zero, or the quotient divides by zero.
  long double sum = 0;
  for (double value : z) sum += static_cast<long double>(value) * value;
  const long double scale = (1.0L - 0x1p-50L) / std::sqrt(sum);
  for (double& value : z) value = static_cast<double>(value * scale);
  return z;
}

// Random signs and magnitudes in [0.1, 1), scaled to unit length.
std::vector<double> random_weights(Random& random, int n) {
  std::vector<double> z(n);
  // The lower end of 0.1 keeps every weight away from zero, which the solver does not accept.
  for (double& value : z) value = random.sign() * random.uniform(0.1, 1.0);
  return unit_length(z);
}

// Magnitudes 10^(-decades * u) for uniform u: spread evenly over the decades.
std::vector<double> spread_weights(Random& random, int n, double decades) {
  std::vector<double> z(n);
  // With decades = 150, u = 0.5 gives 1e-75 before scaling. The smallest magnitudes, near 1e-150,
  // have squares near 1e-300, still within the normal range of a double.
  for (double& value : z) value = random.sign() * std::pow(10.0, -decades * random.uniform());
  return unit_length(z);
}

// n distinct sorted doubles drawn from [low, high).
std::vector<double> sorted_uniform(Random& random, int n, double low, double high) {
  // The set both sorts and drops repeats, and the loop draws until n different values are in. It
  // would not end if [low, high) held fewer than n doubles.
  std::set<double> values;
  while (static_cast<int>(values.size()) < n) values.insert(random.uniform(low, high));
  return {values.begin(), values.end()};
}

// `count` consecutive doubles starting at `start`.
std::vector<double> adjacent_run(double start, int count) {
  std::vector<double> run;
  // Stepping towards +infinity keeps the run ascending for a negative start as well: from -0.5 it
  // moves towards zero in steps of 2^-54, from 1 it moves up in steps of 2^-52.
  for (double value = start; static_cast<int>(run.size()) < count;
       value = std::nextafter(value, INFINITY)) {
    run.push_back(value);
  }
  return run;
}

// `clusters` runs of `width` adjacent doubles at sorted random centres.
std::vector<double> clustered(Random& random, int clusters, int width, double low, double high) {
  std::vector<double> d;
  // The centres ascend, so the result does too as long as no run reaches the next centre;
  // expect_well_posed stops a case in which one does. A run may extend a few doubles past high.
  for (double centre : sorted_uniform(random, clusters, low, high)) {
    for (double value : adjacent_run(centre, width)) d.push_back(value);
  }
  return d;
}

HardCase make_case(std::string name, std::vector<double> d, std::vector<double> z, double rho) {
  return {std::move(name), {std::move(d), std::move(z), rho}};
}

}  // namespace

Family clustered_poles() {
  Random random(0x636c7573ULL);
  Family family{"clustered poles", {}};
  family.cases.push_back(make_case("60 adjacent doubles from 1", adjacent_run(1.0, 60),
                                   random_weights(random, 60), 1.0));
  family.cases.push_back(make_case("40 adjacent doubles from -0.5, rho 1e-3",
                                   adjacent_run(-0.5, 40), random_weights(random, 40), 1e-3));
  family.cases.push_back(make_case("10 clusters of 20 adjacent doubles",
                                   clustered(random, 10, 20, -1.0, 1.0),
                                   random_weights(random, 200), 1.0));
  // 1 - 2^-j for j = 1..53 accumulate at 1 from below; 1 and the doubles just
  // above it continue the run.
  std::vector<double> geometric;
  // Each of these is exact in double: j = 1 gives 0.5 and j = 53 gives the last double below 1.
  // The 53 values and the 67 that follow make the 120 poles the weights are drawn for.
  for (int j = 1; j <= 53; ++j) geometric.push_back(1.0 - std::ldexp(1.0, -j));
  for (double value : adjacent_run(1.0, 67)) geometric.push_back(value);
  family.cases.push_back(make_case("gaps 2^-1 .. 2^-53 then adjacent doubles", geometric,
                                   random_weights(random, 120), 1.0));
  family.cases.push_back(make_case("pairs of adjacent doubles, weights spread over 150 decades",
                                   clustered(random, 50, 2, 0.0, 1.0),
                                   spread_weights(random, 100, 150.0), 1.0));
  return family;
}

Family tiny_weights() {
  Random random(0x74696e79ULL);
  Family family{"weights 1e-150 to 1", {}};
  family.cases.push_back(make_case("spread over 150 decades", sorted_uniform(random, 100, 0.0, 1.0),
                                   spread_weights(random, 100, 150.0), 1.0));
  family.cases.push_back(make_case("spread over 150 decades, n 400",
                                   sorted_uniform(random, 400, -1.0, 1.0),
                                   spread_weights(random, 400, 150.0), 0.5));
  // Every second weight 1e-150 between weights of order one.
  const int n = 200;
  std::vector<double> d(n), z(n);
  for (int j = 0; j < n; ++j) {
    d[j] = static_cast<double>(j) / n;
    // The 100 odd entries lie between 0.5 and 1 in size, so the norm is between 5 and 10 and the
    // small weights end up between 1e-151 and 2e-151 after scaling.
    z[j] = (j % 2 == 0) ? 1e-150 : random.sign() * random.uniform(0.5, 1.0);
  }
  family.cases.push_back(make_case("alternating 1e-150 and order one", d, unit_length(z), 1.0));
  family.cases.push_back(make_case("spread over 150 decades, rho 1e3",
                                   sorted_uniform(random, 100, 0.0, 1.0),
                                   spread_weights(random, 100, 150.0), 1e3));
  return family;
}

Family extreme_rho() {
  Random random(0x72686fULL);
  Family family{"rho 1e-20 to 1e20", {}};
  // Poles and weights are drawn afresh for each rho, so the cases differ in more than rho. Against
  // poles within [-1, 1], the smallest rho is far below their rounding and the largest dwarfs
  // them.
  for (double rho : {1e-20, 1e-12, 1e-4, 1.0, 1e4, 1e12, 1e20}) {
    char name[64];
    std::snprintf(name, sizeof name, "rho %g", rho);
    family.cases.push_back(
        make_case(name, sorted_uniform(random, 100, -1.0, 1.0), random_weights(random, 100), rho));
  }
  return family;
}

Family graded_poles() {
  Random random(0x67726164ULL);
  Family family{"poles graded over 40 decades", {}};
  const int n = 80;
  std::vector<double> positive(n);
  // The exponent runs from -20 at j = 0 to 20 at j = 79, so neighbouring poles differ by a factor
  // of about 3.2. The product starts with 40.0 to keep the division out of integer arithmetic.
  for (int j = 0; j < n; ++j) positive[j] = std::pow(10.0, -20.0 + 40.0 * j / (n - 1));
  family.cases.push_back(make_case("1e-20 .. 1e20", positive, random_weights(random, n), 1.0));
  family.cases.push_back(
      make_case("1e-20 .. 1e20, rho 1e10", positive, random_weights(random, n), 1e10));
  family.cases.push_back(make_case("1e-20 .. 1e20, rho 1e-10, weights over 50 decades", positive,
                                   spread_weights(random, n, 50.0), 1e-10));
  // Both signs: -1e20 .. -1e-20, then 1e-20 .. 1e20.
  std::vector<double> signed_poles;
  // Walks backwards because negation reverses the order: -1e20 comes first and -1e-20 last, which
  // keeps all 160 poles ascending.
  for (int j = n - 1; j >= 0; --j) signed_poles.push_back(-positive[j]);
  for (double value : positive) signed_poles.push_back(value);
  family.cases.push_back(make_case("-1e20 .. -1e-20, 1e-20 .. 1e20", signed_poles,
                                   random_weights(random, 2 * n), 1.0));
  return family;
}

Family large_offset() {
  Random random(0x6f666673ULL);
  Family family{"offset 1e9 + [0, 1)", {}};
  // Near 1e9 doubles are 2^-23 apart, about 1.2e-7, so two draws closer than that can round to one
  // value. The input is sorted and rounding keeps its order, so equal sums are neighbours and
  // std::unique finds them all. The order can therefore come out below the one drawn, which is why
  // the weights are sized by d.size().
  auto offset = [](std::vector<double> d, double by) {
    for (double& value : d) value += by;
    // The sums round onto the coarser grid near the offset: keep them distinct.
    d.erase(std::unique(d.begin(), d.end()), d.end());
    return d;
  };
  std::vector<double> d = offset(sorted_uniform(random, 100, 0.0, 1.0), 1e9);
  family.cases.push_back(make_case("1e9 + [0,1), n 100", d, random_weights(random, d.size()), 1.0));
  d = offset(sorted_uniform(random, 1000, 0.0, 1.0), 1e9);
  family.cases.push_back(
      make_case("1e9 + [0,1), n 1000, rho 1e-3", d, random_weights(random, d.size()), 1e-3));
  d = offset(sorted_uniform(random, 200, 0.0, 1.0), -1e9);
  family.cases.push_back(
      make_case("-1e9 + [0,1), n 200", d, random_weights(random, d.size()), 1.0));
  family.cases.push_back(make_case("1e9 and the next 50 doubles", adjacent_run(1e9, 50),
                                   random_weights(random, 50), 1.0));
  return family;
}

Family large_orders() {
  Random random(0x6c617267ULL);
  Family family{"orders up to 2000", {}};
  family.cases.push_back(make_case("uniform, n 2000", sorted_uniform(random, 2000, 0.0, 1.0),
                                   random_weights(random, 2000), 1.0));
  // 100 runs of 20 poles give the 2000 that the weights are drawn for; the two counts have to be
  // changed together.
  family.cases.push_back(make_case("100 clusters of 20 adjacent doubles, n 2000",
                                   clustered(random, 100, 20, -1.0, 1.0),
                                   random_weights(random, 2000), 1.0));
  return family;
}

// The position in this list is the test parameter: the tests and family_test_name both index it,
// so reordering moves the names and the cases together. Each call generates all the data again,
// equal each time because the seeds are fixed.
std::vector<Family> all_families() {
  return {clustered_poles(), tiny_weights(), extreme_rho(),
          graded_poles(),    large_offset(), large_orders()};
}

}  // namespace sorvenat::reliability
