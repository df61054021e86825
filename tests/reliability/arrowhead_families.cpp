/*
 * Draws arrowheads as plain data and solves nothing. For each random family a small callable fills
 * one case of a given order, while the template that runs it owns the generator, the repetition
 * and the shuffle, so a callable may push poles in any handy order and derive alpha from them. One
 * running generator serves a whole family: an added or dropped draw changes the later cases of
 * that family but no other family. The worked examples and the survey bypass the template.
 */
#include "tests/reliability/arrowhead_families.h"

#include <algorithm>
#include <cmath>

#include "tests/reliability/random_source.h"

namespace sorvenat::reliability {
namespace {

constexpr int kOrders[] = {6, 40, 150};

// d in a random order (the solvers sort).
void shuffle(ArrowheadCase& c, Random& random) {
  // Runs from the back, exchanging entry j - 1 with one at k in 0..j - 1, possibly itself. d and z
  // take the same swaps, so each weight stays with its pole.
  for (std::size_t j = c.d.size(); j > 1; --j) {
    const auto k = static_cast<std::size_t>(random.integer(0, static_cast<long long>(j) - 1));
    std::swap(c.d[j - 1], c.d[k]);
    std::swap(c.z[j - 1], c.z[k]);
  }
}

// Hands make an empty case three times per order, so a family has 9 cases. make has to give d and
// z the same length, because shuffle indexes both by the size of d.
template <class Make>
ArrowheadFamily family(std::string name, bool relative, std::uint64_t seed, Make make) {
  ArrowheadFamily f{std::move(name), {}, relative};
  Random random(seed);
  for (const int n : kOrders) {
    for (int rep = 0; rep < 3; ++rep) {
      ArrowheadCase c;
      make(n, random, c);
      shuffle(c, random);
      f.cases.push_back(std::move(c));
    }
  }
  return f;
}

ArrowheadCase literature(std::vector<double> d, std::vector<double> z, double alpha) {
  return {std::move(d), std::move(z), alpha};
}

}  // namespace

std::vector<ArrowheadFamily> arrowhead_families() {
  std::vector<ArrowheadFamily> f;
  f.push_back(family("random", false, 1, [](int n, Random& r, ArrowheadCase& c) {
    for (int j = 0; j < n; ++j) {
      c.d.push_back(r.uniform(-1, 1));
      c.z.push_back(r.uniform(-1, 1));
    }
    c.alpha = r.uniform(-1, 1);
  }));
  f.push_back(family("zero weights", false, 2, [](int n, Random& r, ArrowheadCase& c) {
    for (int j = 0; j < n; ++j) {
      c.d.push_back(r.uniform(-1, 1));
      c.z.push_back(r.uniform() < 0.3 ? 0.0 : r.uniform(-1, 1));
    }
    c.alpha = r.uniform(-1, 1);
  }));
  f.push_back(family("subnormal weights", false, 13, [](int n, Random& r, ArrowheadCase& c) {
    // Poles near 2^-1000 and weights down to the subnormal range, where
    // |z_j| is rounded to few bits (a phase taken from it would not be of
    // unit modulus).
    for (int j = 0; j < n; ++j) {
      c.d.push_back(std::ldexp(r.uniform(-1, 1), -1000));
      // At a shift of 70 the magnitude is at most 2^-1070, which is 16 steps of the smallest
      // subnormal 2^-1074, so no more than 4 significant bits are left.
      c.z.push_back(std::ldexp(r.uniform(-1, 1), -1000 - static_cast<int>(r.integer(0, 70))));
    }
    c.alpha = std::ldexp(r.uniform(-1, 1), -1000);
  }));
  f.push_back(family("zero weights outside", false, 12, [](int n, Random& r, ArrowheadCase& c) {
    // The outermost poles weightless, the weights small: the extreme
    // eigenvalues are poles, the outer roots inside them.
    for (int j = 0; j < n; ++j) {
      // One pole per cell of width 2/n, so j follows ascending order and the index test below
      // picks the outermost poles. For n = 6 only j = 2 and 3 get a weight.
      const double x = -1.0 + 2.0 * (j + r.uniform()) / n;
      c.d.push_back(x);
      c.z.push_back(j < 2 || j >= n - 2 ? 0.0 : r.uniform(-0.01, 0.01));
    }
    c.alpha = r.uniform(-0.5, 0.5);
  }));
  f.push_back(family("equal poles", false, 3, [](int n, Random& r, ArrowheadCase& c) {
    for (int j = 0; j < n; ++j) {
      c.d.push_back(static_cast<double>(r.integer(-3, 3)) / 4);
      c.z.push_back(r.uniform() < 0.1 ? 0.0 : r.uniform(-1, 1));
    }
    c.alpha = static_cast<double>(r.integer(-3, 3)) / 4;  // alpha on a pole
  }));
  f.push_back(family("close poles", false, 4, [](int n, Random& r, ArrowheadCase& c) {
    double x = -1;
    for (int j = 0; j < n; ++j) {
      // About half the steps are at most 1e-15, a few units in the last place near 1 and sometimes
      // rounded away, which leaves an exact repeat. The others average 2/n, so the poles span
      // about 1 in total whatever the order.
      x += r.uniform() < 0.5 ? r.uniform(0, 1e-15) : r.uniform(0, 4.0 / n);
      c.d.push_back(x);
      c.z.push_back(r.uniform(-1, 1));
    }
    c.alpha = c.d[static_cast<std::size_t>(r.integer(0, n - 1))];
  }));
  f.push_back(family("tiny weights", true, 5, [](int n, Random& r, ArrowheadCase& c) {
    for (int j = 0; j < n; ++j) {
      c.d.push_back(r.uniform(-1, 1));
      c.z.push_back(r.uniform(-1, 1) * std::pow(10.0, -r.integer(0, 20)));
    }
    c.alpha = r.uniform(-1, 1);
  }));
  f.push_back(family("alpha outside", false, 6, [](int n, Random& r, ArrowheadCase& c) {
    for (int j = 0; j < n; ++j) {
      c.d.push_back(r.uniform(0, 1));
      c.z.push_back(r.uniform(-1, 1));
    }
    c.alpha = r.sign() * std::pow(10.0, r.integer(1, 8));
  }));
  f.push_back(family("large weights", false, 7, [](int n, Random& r, ArrowheadCase& c) {
    for (int j = 0; j < n; ++j) {
      c.d.push_back(r.uniform(-1, 1));
      c.z.push_back(r.uniform(-1, 1) * 1e6);
    }
    c.alpha = r.uniform(-1, 1);
  }));
  f.push_back(family("graded", true, 8, [](int n, Random& r, ArrowheadCase& c) {
    for (int j = 0; j < n; ++j) {
      // The weights fall by half as many decades as the poles, so z_j^2/|d_j| stays between 1/2
      // and 4 along the whole grading and no pole becomes negligible near 0.
      c.d.push_back(r.sign() * std::pow(10.0, -30.0 * j / n) * r.uniform(1, 2));
      c.z.push_back(r.sign() * std::pow(10.0, -15.0 * j / n) * r.uniform(1, 2));
    }
    c.alpha = r.uniform(-1, 1) * 1e-20;
  }));
  f.push_back(family("graded, positive", true, 9, [](int n, Random& r, ArrowheadCase& c) {
    for (int j = 0; j < n; ++j) {
      c.d.push_back(std::pow(10.0, -30.0 * j / n) * r.uniform(1, 2));
      c.z.push_back(std::pow(10.0, -15.0 * j / n) * r.uniform(1, 2));
    }
    c.alpha = 0.0;
  }));
  f.push_back(family("clustered", true, 10, [](int n, Random& r, ArrowheadCase& c) {
    // Clusters of poles 1e-12 apart around a few centres, 0 among them.
    for (int j = 0; j < n; ++j) {
      const double centre = static_cast<double>(r.integer(-2, 2));
      c.d.push_back(centre + static_cast<double>(r.integer(-50, 50)) * 1e-12);
      c.z.push_back(r.uniform(-1, 1) * std::pow(10.0, -r.integer(0, 8)));
    }
    c.alpha = r.uniform(-1, 1) * 1e-10;
  }));
  f.push_back(family("root near 0", true, 11, [](int n, Random& r, ArrowheadCase& c) {
    // Poles of both signs away from 0: alpha puts a root near 0.
    double sum = 0;
    for (int j = 0; j < n; ++j) {
      const double p = r.sign() * r.uniform(0.05, 1);
      const double w = r.uniform(-1, 1);
      c.d.push_back(p);
      c.z.push_back(w);
      sum += w * w / p;
    }
    // The matrix is singular when alpha equals sum, so an excess delta leaves a root near delta /
    // (1 + sum of w^2/p^2). With |p| at least 0.05, no term of sum exceeds 20 in size.
    c.alpha = sum + std::pow(10.0, -r.integer(3, 13));
  }));
  // The worked examples: poles and weights over many decades with a huge
  // alpha; poles clustered near 0 around a zero pole with large weights; a
  // cluster a few eps apart at 1.
  ArrowheadFamily examples{"literature examples", {}, true};
  examples.cases.push_back(
      literature({1e10, 5, 4e-3, 0, -4e-3, -5}, {1e10, 1, 1, 1e-7, 1, 1}, 1e20));
  examples.cases.push_back(
      literature({2e-3, 1e-7, 0, -1e-7, -2e-3}, {1e7, 1e7, 1, 1e7, 1e7}, 1e20));
  // The spacing of doubles just above 1, so the four poles below are exact and ten units in the
  // last place apart. The accuracy figures count in half of this.
  const double eps = 0x1p-52;
  examples.cases.push_back(
      literature({1 + 40 * eps, 1 + 30 * eps, 1 + 20 * eps, 1 + 10 * eps}, {1, 2, 2, 1}, 11));
  examples.cases.push_back(literature({1e-3, 1e-6, 1e-9, 1e-12, 1e-15}, {1, 1, 1, 1, 1}, 0));
  examples.cases.push_back(literature({3, 2, 1, 0}, {1e-12, 1e-10, 1e-8, 1e-6}, -1e-14));
  f.push_back(std::move(examples));
  return f;
}

ArrowheadFamily arrowhead_survey(int count, std::uint64_t seed) {
  ArrowheadFamily survey{"survey", {}, true};
  Random r(seed);
  for (int c = 0; c < count; ++c) {
    ArrowheadCase a;
    const auto n = static_cast<int>(r.integer(1, 200));
    // A power of two scales the poles exactly, so equal poles stay equal and close ones keep their
    // gaps. Squares stay in range too: weights reach about 1e4 * 2^300, whose square is near
    // 4e188.
    const double scale = std::ldexp(1.0, static_cast<int>(r.integer(-300, 300)));
    const double z_scale = std::pow(10.0, r.uniform(-8, 4));
    const long long layout = r.integer(0, 3);
    double x = r.uniform(-1, 1);
    for (int j = 0; j < n; ++j) {
      double p = 0;
      if (layout == 0) {
        p = r.uniform(-1, 1);
      } else if (layout == 1) {
        p = static_cast<double>(r.integer(-4, 4)) / 8;  // runs of equal poles
      } else if (layout == 2) {
        // A chain: mostly a few ulps to 1e-9 apart, now and then a gap.
        const double step = r.uniform() < 0.8 ? std::ldexp(std::fabs(x) + 0x1p-60,
                                                           -static_cast<int>(r.integer(30, 52)))
                                              : r.uniform(0, 0.1);
        // At a shift of 52 the step is still one to two units in the last place of x, so x does
        // move. The added 2^-60 keeps the step above zero should x be 0.
        x += step * (1 + static_cast<double>(r.integer(0, 3)));
        p = x;
      } else {
        p = r.sign() * std::pow(10.0, -static_cast<double>(r.integer(0, 14)));  // graded
      }
      a.d.push_back(p * scale);
      const double w = r.uniform() < 0.15 ? 0.0 : r.uniform(-1, 1) * z_scale;
      a.z.push_back(w * std::pow(10.0, -static_cast<double>(r.integer(0, 6))) * scale);
    }
    // alpha has to be set before the shuffle: low and high are iterators into a.d, and the swaps
    // would put other values under them. n is at least 1, so both can be dereferenced.
    const auto [low, high] = std::minmax_element(a.d.begin(), a.d.end());
    const long long where = r.integer(0, 3);
    a.alpha = where == 0   ? *low - r.uniform(0, 2) * scale
              : where == 1 ? *high + r.uniform(0, 2) * scale
              : where == 2 ? a.d[static_cast<std::size_t>(r.integer(0, n - 1))]  // on a pole
                           : r.uniform(*low, *high);
    shuffle(a, r);
    survey.cases.push_back(std::move(a));
  }
  return survey;
}

}  // namespace sorvenat::reliability
