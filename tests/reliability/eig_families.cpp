/*
 * Builds named eigenproblem cases as plain data: poles d, weights z and a scalar rho. The random
 * families mostly follow one path: draw poles, size the weights from the poles obtained, alter
 * some of either, shuffle the pairs, then pack copies into a case. One seeded generator passes by
 * reference through eig_families, so a draw added to or removed from one builder changes the
 * families drawn after it. The two other entry points seed their own generators and stay apart
 * from that sequence.
 */
#include "tests/reliability/eig_families.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "tests/reliability/random_source.h"

namespace sorvenat::reliability {
namespace {

// Distinct poles spread over [-n/2, n/2), ascending.
std::vector<double> spread_poles(int n, Random& random) {
  std::vector<double> d(static_cast<std::size_t>(n));
  for (double& x : d) x = random.uniform(-0.5, 0.5) * n;
  std::sort(d.begin(), d.end());
  // Dropping duplicates can leave fewer than n poles, so callers size their weights from d.size()
  // and not from n.
  d.erase(std::unique(d.begin(), d.end()), d.end());
  return d;
}

// Weights of similar size and random sign, ||z|| near 1.
std::vector<double> weights(std::size_t n, Random& random) {
  std::vector<double> z(n);
  // The max keeps the division finite when there are no poles.
  const double scale = 1.0 / std::sqrt(static_cast<double>(std::max<std::size_t>(n, 1)));
  // The mean square of uniform(0.05, 1) is about 0.351, and 0.351 * 1.7^2 is about 1.01, so the n
  // squares sum to roughly 1. The lower limit 0.05 keeps a drawn weight from being zero; zeros
  // come from the callers.
  for (double& x : z) x = random.sign() * random.uniform(0.05, 1.0) * scale * 1.7;
  return z;
}

// A Fisher-Yates shuffle that applies the same swap to d and z. Each pole keeps its weight, so the
// order of the data changes but the eigenvalues do not.
void shuffle(std::vector<double>& d, std::vector<double>& z, Random& random) {
  for (std::size_t i = d.size(); i > 1; --i) {
    const auto j = static_cast<std::size_t>(random.integer(0, static_cast<long long>(i) - 1));
    std::swap(d[i - 1], d[j]);
    std::swap(z[i - 1], z[j]);
  }
}

// Zeroes round(fraction * n) weights chosen at random; every other zero is -0.
void zero_weights(std::vector<double>& z, double fraction, Random& random) {
  // For 50 weights and fraction 0.3 this is 15. The fraction must lie in [0, 1], since a larger
  // count would run past the index table.
  const auto count =
      static_cast<std::size_t>(std::lround(fraction * static_cast<double>(z.size())));
  std::vector<std::size_t> index(z.size());
  for (std::size_t i = 0; i < index.size(); ++i) index[i] = i;
  for (std::size_t k = 0; k < count; ++k) {
    // A partial shuffle: positions before k are already taken, so drawing from k onwards never
    // picks a weight twice and the count is exact.
    const auto j = static_cast<std::size_t>(
        random.integer(static_cast<long long>(k), static_cast<long long>(index.size()) - 1));
    std::swap(index[k], index[j]);
    z[index[k]] = (k % 2) ? -0.0 : 0.0;
  }
}

// Groups of equal poles: `groups` distinct values, each repeated a
// multiplicity drawn from [low, high].
std::vector<double> repeated_poles(int groups, int low, int high, Random& random) {
  std::vector<double> d;
  // The values are distinct and ascending, so two groups never merge and equal poles stay adjacent
  // until a caller shuffles them.
  for (const double value : spread_poles(groups, random)) {
    d.insert(d.end(), static_cast<std::size_t>(random.integer(low, high)), value);
  }
  return d;
}

// A number for a case's name, shortest form ("1e-300", "0.75").
std::string number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
}

EigCase make(std::string name, std::vector<double> d, std::vector<double> z, double rho) {
  return EigCase{std::move(name), std::move(d), std::move(z), rho};
}

EigFamily repeats(Random& random) {
  EigFamily f{"exact repeats (multiplicities 2-10)", {}};
  for (int m = 2; m <= 10; ++m) {
    // The group count shrinks as m grows to hold the order nearly level: m = 2 gives 26 groups and
    // 52 poles, m = 10 gives 6 groups and 60 poles.
    std::vector<double> d = repeated_poles(48 / m + 2, m, m, random);
    // A few single poles among the groups.
    for (const double x : spread_poles(5, random)) d.push_back(x + 0.25);
    // Drawn after the single poles are appended, so that z matches the final length of d.
    std::vector<double> z = weights(d.size(), random);
    shuffle(d, z, random);
    f.cases.push_back(make("multiplicity " + std::to_string(m), d, z, random.uniform(0.5, 2.0)));
  }
  // With all poles at 3 and rho = 1, 39 eigenvalues stay at 3 and one moves to 3 + ||z||^2.
  std::vector<double> one_value(40, 3.0);
  f.cases.push_back(make("one pole 40 times", one_value, weights(40, random), 1.0));
  return f;
}

EigFamily zeros(Random& random) {
  EigFamily f{"zero weights (10-90%)", {}};
  for (const int n : {50, 150}) {
    for (const double fraction : {0.1, 0.3, 0.5, 0.7, 0.9}) {
      // The poles stay ascending here, so these cases show zero weights without the effect of
      // sorting.
      const std::vector<double> d = spread_poles(n, random);
      std::vector<double> z = weights(d.size(), random);
      zero_weights(z, fraction, random);
      f.cases.push_back(make(
          "n " + std::to_string(n) + ", " + std::to_string(std::lround(fraction * 100)) + "% zeros",
          d, z, random.uniform(0.5, 2.0)));
    }
  }
  return f;
}

EigFamily repeats_and_zeros(Random& random) {
  EigFamily f{"repeats and zero weights", {}};
  for (int t = 0; t < 9; ++t) {
    std::vector<double> d = repeated_poles(20, 1, 10, random);
    std::vector<double> z = weights(d.size(), random);
    zero_weights(z, 0.1 + 0.1 * t, random);
    // Some groups lose all their weights.
    for (std::size_t i = 0; i < d.size(); ++i) {
      // The test depends on the pole alone, so equal poles agree and a group is cleared as a
      // whole: 3.2 leaves 0.2 and loses its weights, 4.0 leaves 1.0 and keeps them. Such a pole
      // remains an eigenvalue with its full multiplicity.
      if (std::fmod(std::abs(d[i]), 3.0) < 0.5) z[i] = 0.0;
    }
    shuffle(d, z, random);
    f.cases.push_back(
        make("mixed " + std::to_string(t), d, z, random.sign() * random.uniform(0.5, 2.0)));
  }
  return f;
}

EigFamily close_poles(Random& random) {
  EigFamily f{"poles 1-4 ulps apart", {}};
  const double centres[] = {1.0, 1000.0, -3.0, 1e-3};
  for (int ulps = 1; ulps <= 4; ++ulps) {
    // Each spacing gets its own centre from the table, plus 0.75 as a centre common to the four
    // spacings.
    for (const double centre : {centres[ulps - 1], 0.75}) {
      std::vector<double> d;
      for (int c = 0; c < 6; ++c) {
        // Six clusters start one unit apart. From centre -3 the fourth starts at 0, where stepping
        // by ulps gives subnormal poles.
        double x = centre + c;
        const auto size = random.integer(2, 6);
        for (long long k = 0; k < size; ++k) {
          d.push_back(x);
          // HUGE_VAL as the target makes each step go upwards, for negative poles too, so a
          // cluster is ascending.
          for (int u = 0; u < ulps; ++u) x = std::nextafter(x, HUGE_VAL);
        }
      }
      f.cases.push_back(make(std::to_string(ulps) + " ulps near " + number(centre), d,
                             weights(d.size(), random), random.uniform(0.5, 2.0)));
    }
  }
  // Poles one ulp apart whose weights are zero, tiny or ordinary in turn.
  std::vector<double> near = {0.5};
  // Between 0.5 and 1 an ulp is 2^-53, so the 18 poles span 17 * 2^-53.
  for (int k = 1; k < 18; ++k) near.push_back(std::nextafter(near.back(), 1.0));
  std::vector<double> mixed = weights(near.size(), random);
  for (std::size_t i = 0; i < mixed.size(); i += 3) mixed[i] = 0.0;
  // The square of such a weight is below 1e-400 and underflows to zero in double, though the
  // weight itself is not zero.
  for (std::size_t i = 1; i < mixed.size(); i += 3) mixed[i] *= 1e-200;
  f.cases.push_back(make("1 ulp, zero and tiny weights", near, mixed, 1.0));
  // One cluster only: every pole within 4 ulps of the next.
  std::vector<double> d = {2.0};
  // Two steps of nextafter make a gap of 2^-50 just above 2, so the twelve poles span 11 * 2^-50.
  for (int k = 1; k < 12; ++k) d.push_back(std::nextafter(std::nextafter(d.back(), 3.0), 3.0));
  f.cases.push_back(make("one cluster of 12", d, weights(d.size(), random), 1.0));
  return f;
}

EigFamily tiny_weights(Random& random) {
  EigFamily f{"weights down to 1e-300", {}};
  for (int t = 0; t < 6; ++t) {
    const std::vector<double> d = spread_poles(40 + 20 * t, random);
    std::vector<double> z = weights(d.size(), random);
    // A share of weights at every scale down to 1e-300 (and one at it).
    for (std::size_t i = 0; i < z.size(); i += 2) z[i] *= std::pow(10.0, -random.uniform(0, 300));
    z[1] = 1e-300;
    f.cases.push_back(make("tiny weights " + std::to_string(t), d, z, random.uniform(0.5, 2.0)));
  }
  // All weights tiny but one.
  const std::vector<double> d = spread_poles(30, random);
  std::vector<double> z(d.size(), 1e-300);
  // The other weights square to zero in double, so this one alone carries ||z||^2 = 0.25. The
  // index needs at least eight poles.
  z[7] = 0.5;
  f.cases.push_back(make("all tiny but one", d, z, 1.0));
  return f;
}

EigFamily downdates(Random& random) {
  EigFamily f{"rho < 0", {}};
  // The scales run from an update far smaller than the poles, which lie within 30 of zero, to one
  // that swamps them.
  for (const double rho : {-0.3, -1.0, -7.0, -1e-10, -1e10}) {
    const std::vector<double> d = spread_poles(60, random);
    f.cases.push_back(make("rho " + number(rho), d, weights(d.size(), random), rho));
  }
  std::vector<double> d = repeated_poles(15, 1, 4, random);
  std::vector<double> z = weights(d.size(), random);
  zero_weights(z, 0.3, random);
  f.cases.push_back(make("repeats and zeros, rho -1.5", d, z, -1.5));
  return f;
}

EigFamily no_update(Random& random) {
  EigFamily f{"rho = 0", {}};
  // The three cases share one d, and each leaves the matrix equal to diag(d), so their eigenvalues
  // are the same sorted poles.
  std::vector<double> d = repeated_poles(10, 1, 3, random);
  std::vector<double> z = weights(d.size(), random);
  shuffle(d, z, random);
  f.cases.push_back(make("rho 0", d, z, 0.0));
  f.cases.push_back(make("rho -0", d, z, -0.0));
  std::vector<double> zero(d.size(), 0.0);
  f.cases.push_back(make("z 0, rho 1", d, zero, 1.0));
  return f;
}

EigFamily tiny_rho(Random& random) {
  EigFamily f{"tiny rho", {}};
  // Since ||z|| is near 1, no eigenvalue moves by more than about |rho|. With poles up to 25 in
  // size, 1e-20 is lost in the rounding of most of them, while 1e-8 still shows.
  for (const double rho : {1e-300, 1e-200, 1e-20, 1e-8, -1e-100}) {
    const std::vector<double> d = spread_poles(50, random);
    f.cases.push_back(make("rho " + number(rho), d, weights(d.size(), random), rho));
  }
  return f;
}

EigFamily huge_rho(Random& random) {
  EigFamily f{"huge rho", {}};
  for (const double rho : {1e8, 1e20, 1e200, -1e150}) {
    const std::vector<double> d = spread_poles(50, random);
    f.cases.push_back(make("rho " + number(rho), d, weights(d.size(), random), rho));
  }
  // Huge rho against tiny weights: rho ||z||^2 of order one.
  const std::vector<double> d = spread_poles(50, random);
  std::vector<double> z = weights(d.size(), random);
  // 1e300 * (1e-150)^2 = 1, and the squares, near 2e-302, are still normal doubles.
  for (double& x : z) x *= 1e-150;
  f.cases.push_back(make("rho 1e300, z 1e-150", d, z, 1e300));
  return f;
}

EigFamily unsorted(Random& random) {
  EigFamily f{"unsorted d", {}};
  for (const int n : {5, 17, 60, 120}) {
    std::vector<double> d = spread_poles(n, random);
    std::vector<double> z = weights(d.size(), random);
    shuffle(d, z, random);
    f.cases.push_back(make("shuffled, n " + std::to_string(n), d, z, random.uniform(0.5, 2.0)));
  }
  std::vector<double> d = spread_poles(40, random);
  // z is drawn after the reversal, so it has no earlier pairing with the poles to preserve.
  std::reverse(d.begin(), d.end());
  f.cases.push_back(make("descending", d, weights(d.size(), random), 1.0));
  return f;
}

EigFamily signed_zeros(Random& random) {
  EigFamily f{"signed zeros", {}};
  // -0 and +0 compare equal, so four of these six poles form one group although their bits differ.
  f.cases.push_back(make("-0 and +0 poles", {-0.0, 0.0, 1.0, -0.0, 2.0, 0.0},
                         {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 1.0));
  f.cases.push_back(
      make("-0 and +0 weights", {-1.0, 0.0, 1.0, 2.0, -0.0}, {-0.0, 0.5, 0.0, 0.5, -0.0}, -1.0));
  std::vector<double> d = spread_poles(30, random);
  std::vector<double> z = weights(d.size(), random);
  // Positions 0, 6, 12 and so on become +0, and 3, 9, 15 and so on become -0. This breaks the
  // ascending order, which the shuffle below would do anyway.
  for (std::size_t i = 0; i < d.size(); i += 3) d[i] = (i % 2) ? -0.0 : 0.0;
  for (std::size_t i = 1; i < z.size(); i += 4) z[i] = -0.0;
  shuffle(d, z, random);
  f.cases.push_back(make("mixed zeros", d, z, 0.8));
  return f;
}

EigFamily long_z(Random& random) {
  EigFamily f{"sum z^2 > 1", {}};
  for (const double scale : {2.0, 10.0, 1e3}) {
    const std::vector<double> d = spread_poles(50, random);
    std::vector<double> z = weights(d.size(), random);
    // The factor 7 lifts ||z|| to about 14, 70 and 7000; the case name shows the scale without it.
    for (double& x : z) x *= scale * 7.0;
    f.cases.push_back(make("z times " + number(scale), d, z, random.uniform(0.5, 2.0)));
  }
  const std::vector<double> d = spread_poles(40, random);
  std::vector<double> z = weights(d.size(), random);
  // The squares reach about 1e200 without overflow, and rho brings the update back to 1e-200 *
  // (1e100)^2 = 1.
  for (double& x : z) x *= 1e100;
  f.cases.push_back(make("z 1e100, rho 1e-200", d, z, 1e-200));
  return f;
}

// Literal cases that take nothing from the generator, so editing them leaves the random families
// unchanged. The answers can be worked by hand: pole 2 with weight 3 and rho 0.5 gives 2 + 0.5 * 9
// = 6.5, and equal poles 1 with weights 0.6 and 0.8 give 1 and 2.
EigFamily small_orders() {
  const double one_up = std::nextafter(1.0, 2.0);
  return {"n = 0, 1, 2",
          {
              make("n 0", {}, {}, 1.0),
              make("n 1", {2.0}, {3.0}, 0.5),
              make("n 1, rho < 0", {2.0}, {3.0}, -0.5),
              make("n 1, zero weight", {2.0}, {0.0}, 1.0),
              make("n 1, rho 0", {-2.0}, {1.0}, 0.0),
              make("n 2", {0.0, 1.0}, {0.6, 0.8}, 1.0),
              make("n 2, descending", {1.0, 0.0}, {0.6, -0.8}, 2.0),
              make("n 2, equal poles", {1.0, 1.0}, {0.6, 0.8}, 1.0),
              make("n 2, -0 and +0", {-0.0, 0.0}, {0.6, 0.8}, -1.0),
              make("n 2, one zero weight", {0.0, 1.0}, {0.0, 0.8}, 1.0),
              make("n 2, both zero", {1.0, 0.0}, {0.0, -0.0}, 1.0),
              make("n 2, one ulp apart", {1.0, one_up}, {0.6, 0.8}, 1.0),
              make("n 2, rho < 0", {0.0, 1.0}, {0.6, 0.8}, -3.0),
          }};
}

EigFamily large_orders(Random& random) {
  EigFamily f{"orders up to 1000", {}};
  for (const int n : {200, 400, 1000}) {
    const std::vector<double> d = spread_poles(n, random);
    f.cases.push_back(make("spread, n " + std::to_string(n), d, weights(d.size(), random), 1.0));
  }
  std::vector<double> d = repeated_poles(120, 1, 5, random);
  std::vector<double> z = weights(d.size(), random);
  zero_weights(z, 0.3, random);
  shuffle(d, z, random);
  // The order, between 120 and 600, is known only after the multiplicities are drawn, so the name
  // takes it from d.
  f.cases.push_back(
      make("repeats, zeros, unsorted, rho < 0, n " + std::to_string(d.size()), d, z, -1.3));
  return f;
}

// Everything at once, drawn afresh for each case: groups of equal poles,
// poles a few ulps apart, zero and tiny weights, either sign of rho over many
// scales, d in any order.
EigFamily everything(Random& random) {
  EigFamily f{"all of these mixed", {}};
  for (int t = 0; t < 40; ++t) {
    std::vector<double> d = repeated_poles(static_cast<int>(random.integer(1, 30)), 1, 6, random);
    // Fixed before the loop, so that the poles appended below do not become starting points for
    // more.
    const std::size_t base = d.size();
    for (std::size_t i = 0; i < base; i += 5) {
      d.push_back(std::nextafter(d[i], HUGE_VAL));
      // d.back() is the pole just appended, so this one lies two ulps above d[i].
      d.push_back(std::nextafter(d.back(), HUGE_VAL));
    }
    std::vector<double> z = weights(d.size(), random);
    zero_weights(z, random.uniform(0.0, 0.6), random);
    // Runs after the zeroing; a weight already zero stays zero and keeps its sign.
    for (std::size_t i = 0; i < z.size(); i += 7) z[i] *= std::pow(10.0, -random.uniform(0, 300));
    shuffle(d, z, random);
    // The exponent is uniform, so |rho| covers 1e-6 to 1e6 evenly by decade.
    const double rho = random.sign() * std::pow(10.0, random.uniform(-6, 6));
    f.cases.push_back(make("mixed " + std::to_string(t), d, z, rho));
  }
  return f;
}

}  // namespace

EigCase spread_case(int n, unsigned long long seed) {
  Random random(seed);
  const std::vector<double> d = spread_poles(n, random);
  return make("spread, n " + std::to_string(n), d, weights(d.size(), random), 1.0);
}

std::vector<EigCase> small_deflated_cases() {
  Random random(7);
  std::vector<EigCase> all;
  for (int t = 0; t < 30; ++t) {
    // At most five groups of four poles, which keeps the order within 20.
    std::vector<double> d = repeated_poles(static_cast<int>(random.integer(1, 5)), 1, 4, random);
    std::vector<double> z = weights(d.size(), random);
    // The share of zeros cycles through 0, 0.1 and so on to 0.5, so one case in six has no weight
    // zeroed.
    zero_weights(z, 0.1 * static_cast<double>(t % 6), random);
    shuffle(d, z, random);
    all.push_back(
        make("small " + std::to_string(t), d, z, random.sign() * random.uniform(0.1, 5.0)));
  }
  return all;
}

std::vector<EigFamily> eig_families() {
  // A new family appended at the end leaves the inputs of the earlier ones as they were.
  Random random(20261222);
  std::vector<EigFamily> all;
  all.push_back(repeats(random));
  all.push_back(zeros(random));
  all.push_back(repeats_and_zeros(random));
  all.push_back(close_poles(random));
  all.push_back(tiny_weights(random));
  all.push_back(downdates(random));
  all.push_back(no_update(random));
  all.push_back(tiny_rho(random));
  all.push_back(huge_rho(random));
  all.push_back(unsorted(random));
  all.push_back(signed_zeros(random));
  all.push_back(long_z(random));
  all.push_back(small_orders());
  all.push_back(large_orders(random));
  all.push_back(everything(random));
  return all;
}

}  // namespace sorvenat::reliability
