/*
 * Gives reference eigenvalues of diag(d) + rho*z*z' against which computed ones are measured. The
 * constructor turns a negative rho into a positive one by negating the problem, sets aside poles
 * that are eigenvalues already, and hands the rest to SecularReference. Roots and poles are then
 * merged into one ascending list, and the queries index it, undoing the negation.
 */
#include "tests/reliability/eig_reference.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace sorvenat::reliability {

// An upper bound on the matrix 2-norm, summed in long double: d = {2}, z = {3}, rho = -0.5 gives 2
// + 0.5 * 9 = 6.5.
long double eig_data_norm(std::span<const double> d, std::span<const double> z, double rho) {
  long double poles = 0, weight = 0;
  for (const double x : d) poles = std::max(poles, std::abs(static_cast<long double>(x)));
  for (const double x : z) weight += static_cast<long double>(x) * x;
  return poles + std::abs(static_cast<long double>(rho)) * weight;
}

long exact_difference_bits(std::span<const double> d) {
  int low = 0;
  int high = 0;
  bool any = false;
  for (const double x : d) {
    // Zero has no meaningful exponent and would widen the range for nothing.
    if (x == 0) continue;
    int e = 0;
    std::frexp(x, &e);
    low = any ? std::min(low, e) : e;
    high = any ? std::max(high, e) : e;
    any = true;
  }
  // Poles 1 and 1e-3 have exponents 1 and -9, giving 10 + 53 + 200 = 263 bits.
  return std::max(256L, static_cast<long>(high - low) + 53 + 200);
}

EigReference::EigReference(std::span<const double> d, std::span<const double> z, double rho,
                           unsigned threads, long bits) {
  if (d.size() != z.size()) throw std::invalid_argument("eig reference: lengths differ");
  const std::size_t n = d.size();
  negated_ = rho < 0;
  // The problem as solved: poles -d and weight |rho| for a downdate.
  std::vector<double> poles(d.begin(), d.end());
  if (negated_) {
    for (double& x : poles) x = -x;
  }
  poles_ = poles;
  weights_.assign(z.begin(), z.end());
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return poles[a] < poles[b]; });

  SecularProblem reduced;
  PooledWeights pooled;
  reduced.rho = std::abs(rho);
  std::vector<double> deflated;  // the poles that are eigenvalues themselves
  for (std::size_t start = 0; start < n;) {
    std::size_t end = start;
    std::vector<double> weights;
    // Exact equality, so poles one ulp apart stay separate while -0 and +0 share a group.
    while (end < n && poles[order[end]] == poles[order[start]]) {
      if (z[order[end]] != 0) weights.push_back(z[order[end]]);
      ++end;
    }
    const double pole = poles[order[start]];
    const std::size_t multiplicity = end - start;
    if (rho == 0 || weights.empty()) {
      deflated.insert(deflated.end(), multiplicity, pole);
    } else {
      // The update moves one eigenvalue of a group and leaves the others at the pole: poles {1, 1}
      // with weights {0.6, 0.8} and rho 1 give 1 and 2.
      deflated.insert(deflated.end(), multiplicity - 1, pole);
      long double norm2 = 0;
      for (const double w : weights) norm2 += static_cast<long double>(w) * w;
      reduced.d.push_back(pole);
      reduced.z.push_back(static_cast<double>(std::sqrt(norm2)));  // a start only
      pooled.push_back(std::move(weights));
    }
    start = end;
  }
  if (!reduced.d.empty()) {
    secular_ = std::make_unique<SecularReference>(reduced, pooled, bits, threads);
  }

  // Merge the ascending roots with the ascending deflated poles.
  const int root_count = roots();
  std::size_t p = 0;
  int r = 0;
  while (p < deflated.size() || r < root_count) {
    // The bounds are tested first, so neither list is read past its end; a tie puts the pole
    // first.
    const bool root_first =
        r < root_count && (p == deflated.size() || secular_->compare(r, deflated[p]) < 0);
    if (root_first) {
      entries_.push_back({true, r++, 0.0});
    } else {
      entries_.push_back({false, -1, deflated[p++]});
    }
  }
}

EigReference::~EigReference() = default;

long double EigReference::solved_error(int k, double x) const {
  const Entry& e = entries_[static_cast<std::size_t>(k)];
  if (e.is_root) return secular_->error_of(e.root, x);
  return std::abs(static_cast<long double>(x) - static_cast<long double>(e.pole));
}

long double EigReference::error_of(int i, double lambda_hat) const {
  // An infinite error makes NaN fail any finite bound.
  if (!std::isfinite(lambda_hat)) return HUGE_VALL;
  // Negation reverses the order: among three eigenvalues, index 0 is entry 2 of the solved
  // problem.
  return negated_ ? solved_error(order() - 1 - i, -lambda_hat) : solved_error(i, lambda_hat);
}

std::vector<double> EigReference::eigenvector(int i) const {
  const int k = negated_ ? order() - 1 - i : i;
  const Entry& e = entries_[static_cast<std::size_t>(k)];
  // Empty means that the eigenvalue is a deflated pole, for which no vector is formed.
  if (!e.is_root) return {};
  // The negated problem has the same eigenvectors.
  return secular_->eigenvector_over(e.root, poles_, weights_);
}

double EigReference::value(int i) const {
  const int k = negated_ ? order() - 1 - i : i;
  const Entry& e = entries_[static_cast<std::size_t>(k)];
  const double solved = e.is_root ? secular_->root(e.root) : e.pole;
  return negated_ ? -solved : solved;
}

}  // namespace sorvenat::reliability
