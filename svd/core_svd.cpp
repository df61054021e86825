#include "svd/core_svd.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <vector>

#include "driver/first_touch.h"
#include "driver/parallel_for.h"
#include "solver/constants.h"
#include "svd/singular_roots.h"

namespace sorvenat::svd {
namespace {

// Deflation tolerances in units of eps: a weight or a pole gap this small
// changes the core by at most 8 eps of its norm (docs/numerics.md).
constexpr double kDeflationUnits = 8.0;

// Below this many 2 MiB slabs the vectors' page faults cost less than the
// threads' wait for the first touches.
constexpr std::size_t kSlabsWorthTouching = 2;

// A rotation of the weight slots a (made 0) and b (keeps the pair's weight):
// new = G old with G = [c -s; s c] on (a, b); on the partner slots too when
// both have partners.
struct SlotRotation {
  std::size_t a, b;
  double c, s;
  bool partners;
};

// The slots after deflation: the active ones in ascending order of pole
// (their poles and weights), the rotations in the order made.
struct Deflated {
  std::vector<std::size_t> active;
  std::vector<double> pole, weight;
  std::vector<double> slot_weight;  // every slot's weight after the rotations
  std::vector<SlotRotation> rotations;
};

double pole_of(const CoreProblem& problem, std::size_t slot) {
  return slot < problem.s.size() ? problem.s[slot] : 0.0;
}

Deflated deflate(const CoreProblem& problem) {
  const std::size_t r = problem.s.size();
  const double weight_tol = kDeflationUnits * kEpsilon * problem.weight_scale;
  const double pole_tol = kDeflationUnits * kEpsilon * problem.pole_scale;
  Deflated out;
  out.slot_weight.assign(problem.w.begin(), problem.w.end());
  std::vector<double>& w = out.slot_weight;
  for (double& x : w) {
    if (std::fabs(x) <= weight_tol) x = 0.0;
  }
  // The extra slot takes part while its direction exists (the weight of
  // poles at 0 is gathered there, see below); ties sort it first.
  std::vector<std::size_t> order(r + 1);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    const double px = pole_of(problem, x);
    const double py = pole_of(problem, y);
    if (px != py) return px < py;
    return x == r && y != r;
  });
  std::vector<std::size_t> kept;
  for (const std::size_t b : order) {
    const bool extra = b == r;
    if (w[b] == 0.0 && !(extra && problem.extra_exists)) continue;
    if (!kept.empty() && pole_of(problem, b) - pole_of(problem, kept.back()) <= pole_tol) {
      // Close poles: one weight for the pair. The extra slot keeps it
      // (a weight of a pole at 0 on a slot with a partner would leave a
      // singular value 0 without a partner to pair with).
      std::size_t a = kept.back();
      std::size_t keep = b;
      if (a == r) std::swap(a, keep);
      const double radius = std::hypot(w[a], w[keep]);
      if (radius > 0.0) {
        const double c = w[keep] / radius;
        const double s = w[a] / radius;
        out.rotations.push_back({a, keep, c, s, a < r && keep < r});
        w[keep] = radius;
      }
      w[a] = 0.0;
      kept.back() = keep;
      continue;
    }
    kept.push_back(b);
  }
  for (const std::size_t slot : kept) {
    if (w[slot] == 0.0) continue;  // the extra slot without weight
    out.active.push_back(slot);
    out.pole.push_back(pole_of(problem, slot));
    out.weight.push_back(w[slot]);
  }
  return out;
}

// One triplet before its vectors: a root of the secular equation (index
// into the roots) or a deflated slot.
struct Triplet {
  double sigma;
  std::ptrdiff_t root;  // -1: deflated slot
  std::size_t slot;
};

// x / ||x||. At a power-of-two scale 2^-e (exact, no division per entry)
// while that is a normal double; past it (|e| >= 1000, near the ends of
// the range) by divisions by max|x_j|, so that no square overflows or
// underflows either way.
void normalise(double* x, std::size_t n) {
  double top = 0.0;
  for (std::size_t j = 0; j < n; ++j) top = std::max(top, std::fabs(x[j]));
  if (top == 0.0) return;
  const int e = std::ilogb(top);
  if (std::abs(e) >= 1000) {
    for (std::size_t j = 0; j < n; ++j) x[j] /= top;
  }
  const double down = std::abs(e) >= 1000 ? 1.0 : std::ldexp(1.0, -e);
  double sum = 0.0;
  for (std::size_t j = 0; j < n; ++j) sum += (x[j] * down) * (x[j] * down);
  const double inverse = down / std::sqrt(sum);
  for (std::size_t j = 0; j < n; ++j) x[j] *= inverse;
}

// G' applied to rows (a, b) of every column: old = G' new.
void undo_rotation(Values& q, std::size_t rows, std::size_t count, std::size_t a, std::size_t b,
                   double c, double s) {
  for (std::size_t t = 0; t < count; ++t) {
    double* x = q.data() + t * rows;
    const double xa = x[a];
    const double xb = x[b];
    x[a] = c * xa + s * xb;
    x[b] = -s * xa + c * xb;
  }
}

// The core scaled by powers of two, its largest pole in [1, 2): the
// secular equation works with squares, which at singular values past
// 2^±500 leave the range of a double. The weights take the poles' factor
// where a column is appended (1 + sum w^2 / (d^2 - sigma^2): w and d both
// have the size of A) and one of their own where one is removed (sum w^2 /
// (d^2 - sigma^2) = 0 holds for any multiple of w). Exact, the vectors
// unchanged and the singular values scaled back by 2^e; entries that the
// scaling takes below the normal range are far under eps of the largest.
struct ScaledCore {
  std::vector<double> s, w;
  CoreProblem problem;
  int e = 0;
};

// The exponent of the largest magnitude in x and y (0 when all are 0).
int exponent_of(std::span<const double> x, std::span<const double> y = {}) {
  double top = 0.0;
  for (const double v : x) top = std::max(top, std::fabs(v));
  for (const double v : y) top = std::max(top, std::fabs(v));
  return top > 0.0 && std::isfinite(top) ? std::ilogb(top) : 0;
}

ScaledCore scaled(const CoreProblem& problem) {
  ScaledCore out;
  const int e_s = problem.appended ? exponent_of(problem.s, problem.w) : exponent_of(problem.s);
  const int e_w = problem.appended ? e_s : exponent_of(problem.w);
  out.e = e_s;
  out.s.resize(problem.s.size());
  out.w.resize(problem.w.size());
  std::transform(problem.s.begin(), problem.s.end(), out.s.begin(),
                 [&](double x) { return std::ldexp(x, -e_s); });
  std::transform(problem.w.begin(), problem.w.end(), out.w.begin(),
                 [&](double x) { return std::ldexp(x, -e_w); });
  out.problem = problem;
  out.problem.s = out.s;
  out.problem.w = out.w;
  out.problem.weight_scale = std::ldexp(problem.weight_scale, -e_w);
  out.problem.pole_scale = std::ldexp(problem.pole_scale, -e_s);
  return out;
}

}  // namespace

CoreSvd core_svd(const CoreProblem& given, index_t keep, int threads) {
  const ScaledCore core = scaled(given);
  const CoreProblem& problem = core.problem;
  const std::size_t r = problem.s.size();
  const double rhoinv = problem.appended ? 1.0 : 0.0;
  const std::size_t weight_rows = r + 1;
  const std::size_t partner_rows = r + (problem.appended ? 1 : 0);
  const Deflated def = deflate(problem);
  const std::size_t n = def.active.size();
  const std::span<const double> pole(def.pole);

  // The roots, shared out over the threads.
  const std::size_t root_total =
      n == 0 ? 0 : static_cast<std::size_t>(root_count(static_cast<index_t>(n), rhoinv));
  std::vector<double> w2(n);
  double w_norm2 = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    w2[j] = def.weight[j] * def.weight[j];
    w_norm2 += w2[j];
  }
  std::vector<RootOrigin> roots(root_total);
  std::atomic<std::size_t> next{0};
  const int root_threads = root_total * n > 40000 ? threads : 1;
  parallel_for(root_threads, [&](int) {
    for (std::size_t i = next.fetch_add(8); i < root_total; i = next.fetch_add(8)) {
      for (std::size_t x = i; x < std::min(i + 8, root_total); ++x) {
        roots[x] = singular_root(pole, w2, rhoinv, static_cast<index_t>(x));
      }
    }
  });
  // One active slot of a removed column has no root: its weight stands.
  std::vector<double> w_hat(def.weight);
  if (root_total > 0) recomputed_weights(pole, roots, rhoinv, w_norm2, def.weight, w_hat, threads);

  // Every triplet, the largest first; the zero singular value of a
  // deflated extra slot only when its direction exists.
  std::vector<Triplet> triplets;
  triplets.reserve(weight_rows);
  for (std::size_t i = 0; i < root_total; ++i) {
    triplets.push_back({root_value(pole, roots[i]), static_cast<std::ptrdiff_t>(i), 0});
  }
  std::vector<char> is_active(weight_rows, 0);
  for (const std::size_t slot : def.active) is_active[slot] = 1;
  for (std::size_t slot = 0; slot < weight_rows; ++slot) {
    if (is_active[slot] != 0) continue;
    if (slot == r && !problem.extra_exists) continue;
    triplets.push_back({pole_of(problem, slot), -1, slot});
  }
  // A removed column whose active slots give no root (one slot) loses that
  // slot's singular value: the count above already leaves it out.
  std::stable_sort(triplets.begin(), triplets.end(),
                   [](const Triplet& x, const Triplet& y) { return x.sigma > y.sigma; });
  std::size_t count = triplets.size();
  if (keep > 0) count = std::min(count, static_cast<std::size_t>(keep));

  CoreSvd out;
  out.count = static_cast<index_t>(count);
  out.sigma.resize(count);
  out.weight.resize(weight_rows * count);  // zeroed column by column below
  out.partner.resize(partner_rows * count);
  next = 0;
  const int vector_threads = count * n > 40000 ? threads : 1;
  // Fresh arrays (64 MB at r = 2000): threads that fault their 4 KiB pages
  // in turn wait on the page table's lock, which made this pass four times
  // as long as its divisions. Large pages, touched slab by slab first.
  FirstTouch fresh(out.weight.data(), out.weight.size(), out.partner.data(), out.partner.size());
  const bool touch_first = vector_threads > 1 && fresh.spans(kSlabsWorthTouching);
  if (touch_first) fresh.advise_large_pages();
  parallel_for(vector_threads, [&](int) {
    if (touch_first) fresh.share();
    std::vector<double> quotient(n);
    for (std::size_t t = next.fetch_add(4); t < count; t = next.fetch_add(4)) {
      for (std::size_t x = t; x < std::min(t + 4, count); ++x) {
        const Triplet& tri = triplets[x];
        out.sigma[x] = std::ldexp(tri.sigma, core.e);
        double* weight = out.weight.data() + x * weight_rows;
        double* partner = out.partner.data() + x * partner_rows;
        std::fill_n(weight, weight_rows, 0.0);
        std::fill_n(partner, partner_rows, 0.0);
        if (tri.root >= 0) {
          // The quotients first, in a loop of their own that runs on the
          // vector units (the divisions were most of this pass), then
          // placed on their slots.
          const RootOrigin& root = roots[static_cast<std::size_t>(tri.root)];
          const double pk = pole[static_cast<std::size_t>(root.k)];
          const double tau = root.tau;
          for (std::size_t j = 0; j < n; ++j) {
            quotient[j] = w_hat[j] / (((pole[j] - pk) - tau) * ((pole[j] + pk) + tau));
          }
          for (std::size_t j = 0; j < n; ++j) {
            const double c = quotient[j];
            const std::size_t slot = def.active[j];
            weight[slot] = c;
            if (slot < r) partner[slot] = pole[j] * c;
          }
          if (problem.appended) partner[r] = -1.0;
        } else if (tri.slot < r) {
          weight[tri.slot] = 1.0;
          partner[tri.slot] = 1.0;
        } else {
          // sigma = 0 on the extra slot: the partner is the core's null
          // vector, w_hat_j / d_j on the active slots (all poles there are
          // above the tolerance: poles near 0 were gathered on this slot).
          weight[r] = 1.0;
          for (std::size_t j = 0; j < n; ++j) {
            const std::size_t slot = def.active[j];
            if (slot < r) partner[slot] = w_hat[j] / pole[j];
          }
          if (problem.appended) partner[r] = -1.0;
        }
        normalise(weight, weight_rows);
        normalise(partner, partner_rows);
      }
    }
  });
  for (auto it = def.rotations.rbegin(); it != def.rotations.rend(); ++it) {
    undo_rotation(out.weight, weight_rows, count, it->a, it->b, it->c, it->s);
    if (it->partners) undo_rotation(out.partner, partner_rows, count, it->a, it->b, it->c, it->s);
  }
  return out;
}

}  // namespace sorvenat::svd
