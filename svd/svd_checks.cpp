/*
 * Screens an SVD and the change to be applied to it by value, and returns the first fault met. The
 * finiteness scans come first because the sign test, the orthonormality probes and the norms
 * compute with the entries. U and V go through the same test, each with its own row count and
 * leading dimension.
 */
#include "svd/svd_checks.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "contract/data_checks.h"
#include "svd/basis_product.h"
#include "update/projected_weights.h"

namespace sorvenat::svd {
namespace {

// Reads the first `rows` entries of each column, so the padding up to ld may hold anything.
bool finite_matrix(index_t rows, index_t cols, const double* x, index_t ld) {
  for (index_t j = 0; j < cols; ++j) {
    if (contract::first_non_finite(x + static_cast<std::size_t>(j) * ld, rows) >= 0) return false;
  }
  return true;
}

bool finite_vector(std::span<const double> x) {
  return contract::first_non_finite(x.data(), static_cast<index_t>(x.size())) < 0;
}

bool orthonormal(index_t rows, index_t r, const double* b, index_t ld, int threads) {
  for (index_t j = 0; j < r; ++j) {
    const double* column = b + static_cast<std::size_t>(j) * ld;
    const double length =
        std::sqrt(update::column_dot(static_cast<std::size_t>(rows), column, column));
    // Written as a negated <= so that a NaN length fails too.
    if (!(std::fabs(length - 1.0) <= kOrthonormalTolerance)) return false;
  }
  // With r = 1 the length test says it all. Two equal unit columns pass that test but fail here: g
  // = (0.707, 0.707) comes back as (1.414, 1.414).
  for (int probe = 0; probe < 2 && r > 1; ++probe) {
    std::vector<double> g(static_cast<std::size_t>(r));
    const double unit = 1.0 / std::sqrt(static_cast<double>(r));
    for (index_t j = 0; j < r; ++j) {
      // The second probe: signs from the bits of j * 0x9E3779B1 (a fixed pattern).
      const bool minus = probe == 1 && ((static_cast<unsigned>(j) * 0x9E3779B1u) >> 31) != 0;
      g[static_cast<std::size_t>(j)] = minus ? -unit : unit;
    }
    std::vector<double> h(static_cast<std::size_t>(rows), 0.0);
    // subtract_product takes B times its argument off h, so g goes in negated.
    std::vector<double> negative(g);
    for (double& e : negative) e = -e;
    subtract_product(rows, r, b, ld, negative.data(), h.data(), threads);  // h = B g
    std::vector<double> back(static_cast<std::size_t>(r));
    transposed_product(rows, r, b, ld, h.data(), back.data(), threads);
    for (std::size_t j = 0; j < back.size(); ++j) {
      if (!(std::fabs(back[j] - g[j]) <= kOrthonormalTolerance)) return false;
    }
  }
  return true;
}

}  // namespace

SvdFault check_svd_values(const SvdInput& in, std::span<const double> first,
                          std::span<const double> second, int threads) {
  const std::span<const double> s(in.s, static_cast<std::size_t>(in.r));
  if (!finite_matrix(in.m, in.r, in.u, in.ldu) || !finite_vector(s) ||
      !finite_matrix(in.n, in.r, in.v, in.ldv) || !finite_vector(first) || !finite_vector(second)) {
    return SvdFault::kNotFinite;
  }
  double top = 0.0;
  for (const double x : s) {
    // A singular value of -0.0 passes.
    if (x < 0.0) return SvdFault::kNegativeSingularValue;
    top = std::fmax(top, x);
  }
  if (!orthonormal(in.m, in.r, in.u, in.ldu, threads) ||
      !orthonormal(in.n, in.r, in.v, in.ldv, threads)) {
    return SvdFault::kNotOrthonormal;
  }
  // The new matrix's norm must be a double: ||A|| + ||first|| ||second||
  // (second empty: ||first|| alone).
  const double change =
      second.empty() ? scaled_norm(first) : scaled_norm(first) * scaled_norm(second);
  // The factor 4 leaves headroom: top = change = 5e307 has a finite sum, but 4 * 7.07e307
  // overflows and is refused.
  if (!std::isfinite(top + change) || !std::isfinite(std::hypot(top, change) * 4.0)) {
    return SvdFault::kOverflow;
  }
  return SvdFault::kNone;
}

}  // namespace sorvenat::svd
