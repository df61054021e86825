#include "update/weight_reduction.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <numeric>

#include "driver/parallel_for.h"
#include "guard/power_of_two.h"
#include "guard/rank_one_scaling.h"

namespace sorvenat::update {
namespace {

constexpr double kTinyWeights = 0x1p-600;

// The reflection of the weights x = z(members) (two or more non-zero), and
// z(members) replaced by H x = alpha e_1. With u = x / ||x|| the form
// w = u + sign(u_1) e_1, beta = 1 / (1 + |u_1|) needs no square of a weight
// (nothing over- or underflows that x itself does not) and never subtracts
// quantities of like size.
GroupReflection reflection_of(std::vector<index_t> members, double* z) {
  GroupReflection h;
  h.members = std::move(members);
  const std::size_t m = h.members.size();
  std::vector<double> x(m);
  for (std::size_t i = 0; i < m; ++i) x[i] = z[h.members[i]];
  const double norm = guard::scaled_norm(static_cast<index_t>(m), x.data());
  const double sign = x[0] < 0.0 ? -1.0 : 1.0;
  // u from 2^k x (exact) where ||x|| is below 2^-600: a length rounded to
  // the subnormal grid, a few bits, would leave H far from orthogonal.
  const int k = norm < kTinyWeights ? -guard::exponent_of(norm) : 0;
  for (double& e : x) e = guard::times_power_of_two(e, k);
  const double norm_k = k == 0 ? norm : guard::scaled_norm(static_cast<index_t>(m), x.data());
  h.w.resize(m);
  for (std::size_t i = 0; i < m; ++i) h.w[i] = x[i] / norm_k;
  // w'w = 2 (1 + |u_1|), so H = I - 2 w w' / w'w = I - w w' / (1 + |u_1|),
  // and H u = u - w = -sign e_1.
  h.beta = 1.0 / (1.0 + std::fabs(h.w[0]));
  h.w[0] += sign;
  z[h.members[0]] = -sign * norm;
  for (std::size_t i = 1; i < m; ++i) z[h.members[i]] = 0.0;
  return h;
}

}  // namespace

void drop_rounding_weights(index_t n, double* z, double v_norm) {
  const double level = kRoundingWeight * 0x1p-53 * v_norm;
  for (index_t j = 0; j < n; ++j) {
    if (std::fabs(z[j]) <= level) z[j] = 0.0;
  }
}

std::vector<GroupReflection> fold_equal_eigenvalues(index_t n, const double* lambda, double* z) {
  std::vector<index_t> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [lambda](index_t a, index_t b) { return lambda[a] < lambda[b]; });
  std::vector<GroupReflection> reflections;
  for (std::size_t first = 0; first < order.size();) {
    std::size_t last = first + 1;
    while (last < order.size() && lambda[order[last]] == lambda[order[first]]) ++last;
    std::vector<index_t> members;
    for (std::size_t r = first; r < last; ++r) {
      if (z[order[r]] != 0.0) members.push_back(order[r]);
    }
    if (members.size() >= 2) {
      std::sort(members.begin(), members.end());
      reflections.push_back(reflection_of(std::move(members), z));
    }
    first = last;
  }
  return reflections;
}

void reflect_columns(index_t n, const GroupReflection& h, double* basis, int threads) {
  // basis_G H = basis_G - beta (basis_G w) w', a block of rows at a time.
  const auto rows = static_cast<std::size_t>(n);
  constexpr std::size_t kRows = 256;
  std::atomic<std::size_t> next{0};
  parallel_for(threads, [&](int) {
    double y[kRows];
    for (std::size_t first = next.fetch_add(kRows); first < rows; first = next.fetch_add(kRows)) {
      const std::size_t count = std::min(kRows, rows - first);
      std::fill(y, y + count, 0.0);
      for (std::size_t i = 0; i < h.members.size(); ++i) {
        const double* column = basis + static_cast<std::size_t>(h.members[i]) * rows + first;
        const double wi = h.w[i];
        for (std::size_t r = 0; r < count; ++r) y[r] += column[r] * wi;
      }
      for (std::size_t i = 0; i < h.members.size(); ++i) {
        double* column = basis + static_cast<std::size_t>(h.members[i]) * rows + first;
        const double scale = h.beta * h.w[i];
        for (std::size_t r = 0; r < count; ++r) column[r] -= y[r] * scale;
      }
    }
  });
}

void reflect_rows(index_t n, index_t count, const GroupReflection& h, double* x) {
  for (index_t c = 0; c < count; ++c) {
    double* column = x + static_cast<std::size_t>(c) * static_cast<std::size_t>(n);
    double dot = 0.0;
    for (std::size_t i = 0; i < h.members.size(); ++i) dot += h.w[i] * column[h.members[i]];
    const double scale = h.beta * dot;
    for (std::size_t i = 0; i < h.members.size(); ++i) column[h.members[i]] -= scale * h.w[i];
  }
}

}  // namespace sorvenat::update
