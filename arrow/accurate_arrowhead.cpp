#include "arrow/accurate_arrowhead.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "accurate/accurate_eig.h"
#include "arrow/shifted_inverse.h"

namespace sorvenat::arrow {
namespace {

// Starts for the roots: the normwise eigenvalues of the arrowhead the
// secular equation stands for (its poles, weights sqrt(w_j), alpha).
void normwise_starts(const CallContext& context, const accurate::AccurateSecular& s,
                     std::vector<double>& base, std::vector<double>& offset) {
  const std::size_t m = s.pole.size();
  std::vector<double> weight(m);
  for (std::size_t j = 0; j < m; ++j) weight[j] = std::sqrt(s.weight_hi[j]);
  base.assign(m + 1, 0.0);
  offset.assign(m + 1, 0.0);
  if (normwise_arrowhead(context, s.pole, weight, s.alpha, base, nullptr, 0) != EigStatus::kOk) {
    offset.assign(m + 1, std::nan(""));
  }
}

}  // namespace

bool accurate_arrowhead(const CallContext& context, std::span<const double> d,
                        std::span<const double> z, double alpha, std::span<double> lambda,
                        double* q, std::ptrdiff_t ldq) {
  const std::size_t n = d.size();
  const std::size_t order = n + 1;
  std::vector<std::size_t> rows(n);
  std::iota(rows.begin(), rows.end(), std::size_t{0});
  std::stable_sort(rows.begin(), rows.end(), [&](auto a, auto b) { return d[a] < d[b]; });
  std::vector<double> ds(n), zs(n);
  for (std::size_t r = 0; r < n; ++r) {
    ds[r] = d[rows[r]];
    zs[r] = z[rows[r]];
  }
  std::vector<double> solved(q != nullptr ? order * order : 0);
  const accurate::StartFinder starts = [&](const accurate::AccurateSecular& s,
                                           std::vector<double>& base, std::vector<double>& offset) {
    normwise_starts(context, s, base, offset);
  };
  if (!accurate::accurate_sorted_arrowhead(context, static_cast<index_t>(n), ds.data(), zs.data(),
                                           alpha, starts, lambda.data(),
                                           q != nullptr ? solved.data() : nullptr)) {
    return false;
  }
  if (q == nullptr) return true;
  // The caller's row order; alpha's row stays last.
  for (std::size_t j = 0; j < order; ++j) {
    const double* column = solved.data() + j * order;
    double* out = q + static_cast<std::ptrdiff_t>(j) * ldq;
    for (std::size_t r = 0; r < n; ++r) out[rows[r]] = column[r];
    out[n] = column[n];
  }
  return true;
}

}  // namespace sorvenat::arrow
