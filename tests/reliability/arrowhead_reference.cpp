/*
 * Computes the eigenvalues of a real arrowhead in MPFR arithmetic and keeps them as truth for the
 * accuracy figures. The constructor does all the solving: it sorts and pools equal poles, splits
 * off the eigenvalues that are poles themselves, finds the remaining roots of the secular function
 * in parallel and merges both lists in ascending order. The other methods only read that result,
 * and vectors are built on demand from the stored d and z.
 */
#include "tests/reliability/arrowhead_reference.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>
#include <thread>

#include "tests/reliability/eig_reference.h"

namespace sorvenat::reliability {
namespace {

// Owns one MPFR number and converts to the pointer the library's calls take. A copy would share
// the digits and clear them twice, hence the deleted constructor.
struct Mp {
  explicit Mp(long bits) { mpfr_init2(v, bits); }
  ~Mp() { mpfr_clear(v); }
  Mp(const Mp&) = delete;
  operator mpfr_ptr() { return v; }
  mpfr_ptr operator->() { return v; }
  mpfr_t v;
};

// The reduced problem: distinct ascending poles, their pooled weights.
struct Reduced {
  std::vector<double> pole;
  // The nonzero z entries at each pole, not yet squared; the constructor sums their squares at
  // working precision.
  std::vector<std::vector<double>> weights;
  double alpha;
};

// g(x) and g'(x).
void secular(const Reduced& r, const std::vector<mpfr_ptr>& w, mpfr_ptr x, mpfr_ptr g, mpfr_ptr dg,
             long bits) {
  // g(x) = x - alpha + sum w_j/(p_j - x), where w_j is already a sum of squares. g' is at least 1,
  // so g rises from -infinity to +infinity between neighbouring poles and has one root there. x
  // must not be a pole, nor share storage with g, which is written first.
  Mp t(bits), u(bits);
  mpfr_sub_d(g, x, r.alpha, MPFR_RNDN);
  mpfr_set_ui(dg, 1, MPFR_RNDN);
  for (std::size_t j = 0; j < r.pole.size(); ++j) {
    mpfr_d_sub(t, r.pole[j], x, MPFR_RNDN);  // p - x
    mpfr_div(u, w[j], t, MPFR_RNDN);         // w/(p - x)
    mpfr_add(g, g, u, MPFR_RNDN);
    mpfr_div(u, u, t, MPFR_RNDN);
    mpfr_add(dg, dg, u, MPFR_RNDN);
  }
}

// Root i (0..m) of g, strictly inside (lo, hi).
void find_root(const Reduced& r, const std::vector<mpfr_ptr>& w, int i, long bits, mpfr_ptr x) {
  const int m = static_cast<int>(r.pole.size());
  Mp lo(bits), hi(bits), g(bits), dg(bits), next(bits), step(bits), total(bits);
  mpfr_set_ui(total, 0, MPFR_RNDN);
  for (const mpfr_ptr wj : w) mpfr_add(total, total, wj, MPFR_RNDN);
  mpfr_sqrt(total, total, MPFR_RNDU);
  mpfr_add_ui(total, total, 1, MPFR_RNDU);  // > ||z||: strict bounds
  if (i > 0) {
    mpfr_set_d(lo, r.pole[i - 1], MPFR_RNDN);
  } else {
    // No eigenvalue lies more than ||z|| below the smallest diagonal entry, so this end is finite
    // and still outside the root.
    mpfr_set_d(lo, std::min(r.pole[0], r.alpha), MPFR_RNDN);
    mpfr_sub(lo, lo, total, MPFR_RNDD);
  }
  if (i < m) {
    mpfr_set_d(hi, r.pole[i], MPFR_RNDN);
  } else {
    mpfr_set_d(hi, std::max(r.pole[m - 1], r.alpha), MPFR_RNDN);
    mpfr_add(hi, hi, total, MPFR_RNDU);
  }
  mpfr_add(x, lo, hi, MPFR_RNDN);
  mpfr_div_2ui(x, x, 1, MPFR_RNDN);
  // Newton's steps shrink quadratically until they meet the rounding of g
  // at `bits`: the root is taken once a step is below 2^-160 of its scale
  // (the smallest of |x| and its distances to the bracket's poles), or below
  // 2^-100 of it and no smaller than half the step before.
  Mp before(bits);
  mpfr_set_inf(before, 1);
  for (int it = 0; it < 4000; ++it) {
    secular(r, w, x, g, dg, bits);
    // g increases within the bracket, so a negative g makes x the new lower end and a positive one
    // the upper end, and the root stays enclosed.
    if (mpfr_zero_p(g)) return;
    (mpfr_sgn(g) < 0 ? mpfr_set(lo, x, MPFR_RNDN) : mpfr_set(hi, x, MPFR_RNDN));
    mpfr_div(step, g, dg, MPFR_RNDN);
    mpfr_sub(next, x, step, MPFR_RNDN);
    if (mpfr_cmp(next, lo) > 0 && mpfr_cmp(next, hi) < 0) {
      // Steps are measured against the root's distance to 0 and to its
      // bracket's poles (the offset the vectors' entries come from).
      Mp scale(bits), gap(bits);
      mpfr_abs(scale, next, MPFR_RNDN);
      if (i > 0) {
        mpfr_sub_d(gap, next, r.pole[i - 1], MPFR_RNDN);
        if (mpfr_cmpabs(gap, scale) < 0) mpfr_abs(scale, gap, MPFR_RNDN);
      }
      if (i < m) {
        mpfr_sub_d(gap, next, r.pole[i], MPFR_RNDN);
        if (mpfr_cmpabs(gap, scale) < 0) mpfr_abs(scale, gap, MPFR_RNDN);
      }
      mpfr_abs(step, step, MPFR_RNDN);
      Mp scaled(bits);
      mpfr_mul_2ui(scaled, step, 160, MPFR_RNDN);
      const bool tiny = mpfr_cmp(scaled, scale) <= 0;
      mpfr_mul_2ui(scaled, step, 100, MPFR_RNDN);
      const bool small = mpfr_cmp(scaled, scale) <= 0;
      mpfr_mul_2ui(scaled, step, 1, MPFR_RNDN);
      const bool stalled = small && mpfr_cmp(scaled, before) > 0;
      mpfr_set(before, step, MPFR_RNDN);
      // A stalled step is rounding noise, so x stays at the iterate it came from. A zero scale, as
      // when next is 0 itself, gives nothing to measure against, and the loop goes on.
      if (!stalled) mpfr_set(x, next, MPFR_RNDN);
      if ((tiny || stalled) && !mpfr_zero_p(scale)) return;
      continue;
    }
    // A split of the bracket: 0 when it holds it, the geometric mean when
    // its ends are of one sign and far apart, else the middle.
    if (mpfr_sgn(lo) < 0 && mpfr_sgn(hi) > 0) {
      // If g vanishes here the loop ends with a root of exactly 0. Otherwise 0 becomes one end of
      // the bracket.
      mpfr_set_ui(x, 0, MPFR_RNDN);
    } else if (mpfr_zero_p(lo) || mpfr_zero_p(hi)) {
      mpfr_add(x, lo, hi, MPFR_RNDN);
      // Goes 64 binary orders towards 0: the bracket (0, 1) gives 2^-64. Should the root lie above
      // that, a further split takes the geometric mean, 2^-32.
      mpfr_div_2ui(x, x, 64, MPFR_RNDN);
    } else {
      // next and step are scratch here. For the bracket (-1, -2^-40), hi/lo is 2^-40, below 1/16,
      // so x becomes -sqrt(2^-40) = -2^-20.
      mpfr_mul(next, lo, hi, MPFR_RNDN);
      mpfr_div(step, hi, lo, MPFR_RNDN);
      if (mpfr_cmp_ui(step, 16) > 0 || mpfr_cmp_d(step, 1.0 / 16) < 0) {
        mpfr_sqrt(x, next, MPFR_RNDN);
        if (mpfr_sgn(hi) < 0) mpfr_neg(x, x, MPFR_RNDN);
      } else {
        mpfr_add(x, lo, hi, MPFR_RNDN);
        mpfr_div_2ui(x, x, 1, MPFR_RNDN);
      }
    }
  }
}

}  // namespace

long arrowhead_bits(std::span<const double> d, double alpha) {
  std::vector<double> all(d.begin(), d.end());
  all.push_back(alpha);
  return exact_difference_bits(all) + 128;
}

ArrowheadReference::ArrowheadReference(std::span<const double> d, std::span<const double> z,
                                       double alpha, long bits, unsigned threads)
    : bits_(bits), d_(d.begin(), d.end()), z_(z.begin(), z.end()), alpha_(alpha) {
  const std::size_t n = d.size();
  std::vector<std::size_t> rows(n);
  std::iota(rows.begin(), rows.end(), std::size_t{0});
  std::stable_sort(rows.begin(), rows.end(), [&](auto a, auto b) { return d[a] < d[b]; });
  Reduced r{{}, {}, alpha};
  std::vector<double> poles;  // eigenvalues that are poles
  for (std::size_t s = 0; s < n;) {
    std::size_t e = s;
    std::vector<double> weights;
    while (e < n && d[rows[e]] == d[rows[s]]) {
      if (z[rows[e]] != 0) weights.push_back(z[rows[e]]);
      ++e;
    }
    // Equal poles can be rotated so that one row carries their whole weight, which leaves the
    // others as eigenvalues. d = {2, 2, 2} with z = {0.5, 0, 1} gives one reduced pole with w =
    // 1.25 and the eigenvalue 2 twice. Over all runs these poles and the m + 1 roots make n + 1
    // values.
    poles.insert(poles.end(), weights.empty() ? e - s : e - s - 1, d[rows[s]]);
    if (!weights.empty()) {
      r.pole.push_back(d[rows[s]]);
      r.weights.push_back(weights);
    }
    s = e;
  }
  const int m = static_cast<int>(r.pole.size());
  std::vector<__mpfr_struct> roots(static_cast<std::size_t>(m) + 1);
  for (auto& x : roots) mpfr_init2(&x, bits);
  if (m == 0) {
    mpfr_set_d(&roots[0], alpha, MPFR_RNDN);
  } else {
    std::vector<mpfr_ptr> w(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
      w[j] = new __mpfr_struct;
      mpfr_init2(w[j], bits);
      mpfr_set_ui(w[j], 0, MPFR_RNDN);
      for (const double v : r.weights[j]) {
        Mp sq(bits);
        mpfr_set_d(sq, v, MPFR_RNDN);
        mpfr_sqr(sq, sq, MPFR_RNDN);
        mpfr_add(w[j], w[j], sq, MPFR_RNDN);
      }
    }
    // Each index is handed out once, each root is written by one thread, and r and w are only
    // read, so no lock is needed. The calling thread works too: 0 or 1 threads start no extra one.
    // w may be freed only after the joins.
    std::atomic<int> next{0};
    auto worker = [&] {
      for (int i = next++; i <= m; i = next++) find_root(r, w, i, bits, &roots[i]);
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
    for (auto p : w) {
      mpfr_clear(p);
      delete p;
    }
  }
  // Merge roots and poles, ascending.
  values_.resize(n + 1);
  simple_.assign(n + 1, true);
  std::size_t a = 0, b = 0;
  for (std::size_t k = 0; k <= n; ++k) {
    mpfr_init2(&values_[k], bits);
    const bool root = b == poles.size() ||
                      (a <= static_cast<std::size_t>(m) && mpfr_cmp_d(&roots[a], poles[b]) < 0);
    if (root) {
      mpfr_set(&values_[k], &roots[a++], MPFR_RNDN);
    } else {
      mpfr_set_d(&values_[k], poles[b++], MPFR_RNDN);
      // Holds even for a pole of multiplicity one, since eigenvector would divide by d_j - lambda
      // = 0 there.
      simple_[k] = false;
    }
  }
  for (std::size_t k = 0; k <= n; ++k) {
    if (!simple_[k]) continue;
    // A root can coincide with a split-off pole: d = {1}, z = {0}, alpha = 1 gives both a pole and
    // a root at 1, and the merge alone would leave the root marked simple.
    for (const double p : poles) {
      if (mpfr_cmp_d(&values_[k], p) == 0) simple_[k] = false;
    }
  }
  for (auto& x : roots) mpfr_clear(&x);
}

ArrowheadReference::~ArrowheadReference() {
  for (auto& x : values_) mpfr_clear(&x);
}

long double ArrowheadReference::error_of(int i, double x) const {
  Mp e(bits_);
  // Subtracting at bits_ before rounding keeps digits that would cancel between two values already
  // rounded to long double.
  mpfr_d_sub(e, x, &values_[i], MPFR_RNDN);
  return std::fabs(mpfr_get_ld(e, MPFR_RNDN));
}

long double ArrowheadReference::value(int i) const {
  return mpfr_get_ld(&values_[i], MPFR_RNDN);
}

long double ArrowheadReference::spectral_norm() const {
  return std::max(std::fabs(value(0)), std::fabs(value(order() - 1)));
}

std::vector<double> ArrowheadReference::eigenvector(int i) const {
  if (!simple_[i]) return {};
  const std::size_t n = d_.size();
  std::vector<Mp*> v;
  Mp norm(bits_), t(bits_);
  // Fixing the last entry at -1 makes the others z_j/(d_j - lambda) and starts the squared norm at
  // 1. For d = {0}, z = {1}, alpha = 0 and lambda = -1 the result is (1, -1)/sqrt(2). A zero
  // weight gives an exact 0.
  mpfr_set_ui(norm, 1, MPFR_RNDN);
  for (std::size_t j = 0; j < n; ++j) {
    v.push_back(new Mp(bits_));
    mpfr_d_sub(t, d_[j], &values_[i], MPFR_RNDN);
    mpfr_d_div(*v[j], z_[j], t, MPFR_RNDN);
    mpfr_sqr(t, *v[j], MPFR_RNDN);
    mpfr_add(norm, norm, t, MPFR_RNDN);
  }
  mpfr_sqrt(norm, norm, MPFR_RNDN);
  std::vector<double> out(n + 1);
  for (std::size_t j = 0; j < n; ++j) {
    mpfr_div(*v[j], *v[j], norm, MPFR_RNDN);
    out[j] = mpfr_get_d(*v[j], MPFR_RNDN);
    delete v[j];
  }
  mpfr_ui_div(t, 1, norm, MPFR_RNDN);
  out[n] = -mpfr_get_d(t, MPFR_RNDN);
  return out;
}

}  // namespace sorvenat::reliability
