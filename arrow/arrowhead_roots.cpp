#include "arrow/arrowhead_roots.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "driver/parallel_for.h"
#include "simd/lane_kernels.h"

namespace sorvenat::arrow {
namespace {

// A step below this fraction of the distance to the bracket's nearer end is
// the last: Newton's next correction is of the order of its square over
// that distance, far below eps of it.
constexpr double kLastStep = 0x1p-26;
// A step below this (A scaled to a size in [1, 2)) is lost in the normwise
// bound whatever the distance.
constexpr double kNegligibleStep = 0x1p-53;
// Steps per root: from a start within a few eps ||A|| one is the rule, two
// or three where the root lies close to a pole.
constexpr int kMaxSteps = 6;

constexpr double kInf = std::numeric_limits<double>::infinity();

// One root's estimate p_k + tau (k its origin pole, the bracket end nearer
// it) and its bracket (low, high).
struct Estimate {
  index_t i;
  double low, high;
  index_t k;
  double tau;
  bool done = false;
  bool failed = false;
  double value = 0.0;
};

// The bracket pole nearer x, and x's offset from it.
void take_origin(const accurate::AccurateSecular& s, double x, Estimate& e) {
  const auto m = static_cast<index_t>(s.pole.size());
  e.k = e.i == 0 ? 0 : e.i == m ? m - 1 : (x - e.low <= e.high - x ? e.i - 1 : e.i);
  e.tau = x - s.pole[static_cast<std::size_t>(e.k)];
}

// Root i's estimate from its start, written in place: built elsewhere and
// copied in, its fields went out as single stores and came back as wider
// loads, each load waiting for them to reach the cache.
void first_estimate(const accurate::AccurateSecular& s, index_t i, double start, Estimate& e) {
  const auto m = static_cast<index_t>(s.pole.size());
  e.i = i;
  e.low = i > 0 ? s.pole[static_cast<std::size_t>(i) - 1] : -kInf;
  e.high = i < m ? s.pole[static_cast<std::size_t>(i)] : kInf;
  e.k = 0;
  e.tau = 0.0;
  e.done = false;
  e.value = 0.0;
  // A start that rounded onto a bracket pole (a root closer to it than an
  // ulp) goes one ulp inside.
  double x = start;
  if (x == e.low) x = std::nextafter(e.low, kInf);
  if (x == e.high) x = std::nextafter(e.high, -kInf);
  e.failed = !(x > e.low && x < e.high);
  if (!e.failed) take_origin(s, x, e);
}

// One Newton step on h = (p_k - x) g(x) = -tau G(x) + w_k, G the rest of g,
// from the sums of the other poles' terms (psi + phi) and squares.
void step(const accurate::AccurateSecular& s, double rest_sum, double rest_slope_sum, Estimate& e) {
  const auto k = static_cast<std::size_t>(e.k);
  const double p = s.pole[k];
  const double rest = ((p - s.alpha) + e.tau) + rest_sum;
  const double rest_slope = 1.0 + rest_slope_sum;
  const double h = (-e.tau) * rest + s.weight_hi[k];
  const double h_slope = (-e.tau) * rest_slope - rest;
  const double correction = -h / h_slope;
  const double tau = e.tau + correction;
  const double x = p + tau;
  // The root lies strictly on the bracket's side of p_k and inside the
  // other end.
  const bool above_origin = p == e.low;
  const bool inside = std::isfinite(tau) && (above_origin ? tau > 0.0 : tau < 0.0) &&
                      (above_origin ? x < e.high : x > e.low);
  if (!inside) {
    e.failed = true;
    return;
  }
  const double distance = std::min(std::fabs(tau), std::min(x - e.low, e.high - x));
  if (std::fabs(correction) <= std::max(kLastStep * distance, kNegligibleStep)) {
    e.done = true;
    e.value = x;
    return;
  }
  // A new origin takes x's offset from it; the same one keeps tau, which
  // holds more of the offset than x - p_k.
  const index_t k_before = e.k;
  take_origin(s, x, e);
  if (e.k == k_before) e.tau = tau;
}

// Up to `passes` steps for each of the count <= kernels.width estimates
// still under way, one pass over the poles for all of them per step (each
// from fresh distances: nothing of a pass is kept for the next).
void step_lanes(const LaneKernels& kernels, const accurate::AccurateSecular& s,
                std::span<const double> weight, std::span<Estimate> e, int passes) {
  const auto m = static_cast<index_t>(s.pole.size());
  for (int pass = 0; pass < passes; ++pass) {
    unsigned active = 0;
    index_t k[kMaxLanes] = {};
    double origin[kMaxLanes] = {}, shift[kMaxLanes] = {};
    for (std::size_t l = 0; l < e.size(); ++l) {
      if (e[l].done || e[l].failed) continue;
      active |= 1u << l;
      k[l] = e[l].k;
      origin[l] = s.pole[static_cast<std::size_t>(e[l].k)];
      shift[l] = e[l].tau;
    }
    if (active == 0) break;
    LaneSums sums;
    kernels.fresh_sums(m, s.pole.data(), weight.data(), k, origin, shift, active, &sums);
    for (std::size_t l = 0; l < e.size(); ++l) {
      if (active & (1u << l)) {
        step(s, sums.psi[l] + sums.phi[l], sums.dpsi[l] + sums.dphi[l], e[l]);
      }
    }
  }
}

// A settled estimate's root; one whose steps failed or did not settle
// comes from accurate_root instead.
double settled_root(const accurate::AccurateSecular& s, std::span<const double> starts,
                    const Estimate& e) {
  if (e.done) return e.value;
  const accurate::AccurateRoot root =
      accurate::accurate_root(s, e.i, starts[static_cast<std::size_t>(e.i)], 0.0);
  return root.origin + root.tau;
}

// The kernels for a group of `size` roots.
const LaneKernels& kernels_for(const LaneKernels& kernels, index_t size) {
  return size < kernels.width ? *fitting_kernels(kernels, size) : kernels;
}

}  // namespace

std::vector<double> finished_roots(const ExecutionPlan& plan, const accurate::AccurateSecular& s,
                                   std::span<const double> weight, std::span<const double> starts) {
  const auto m = static_cast<index_t>(s.pole.size());
  const index_t count = m + 1;
  std::vector<double> roots(static_cast<std::size_t>(count));
  const LaneKernels* widest = lane_kernels(plan.simd);
  const LaneKernels& kernels = widest != nullptr ? *widest : plain::kernels();
  const index_t width = kernels.width;
  const index_t groups = (count + width - 1) / width;
  std::atomic<index_t> next{0};
  parallel_for(plan.threads, [&](int) {
    // A first step for every root, a group of roots side by side; the few
    // that need more (close to a pole, as a rule) are then gathered into
    // full groups, so that a group's further passes are not paid for one
    // lane.
    std::vector<Estimate> pending;
    for (index_t g = next.fetch_add(1); g < groups; g = next.fetch_add(1)) {
      const index_t first = g * width;
      const index_t size = std::min(width, count - first);
      Estimate e[kMaxLanes];
      for (index_t l = 0; l < size; ++l) {
        first_estimate(s, first + l, starts[static_cast<std::size_t>(first + l)], e[l]);
      }
      const std::span<Estimate> group(e, static_cast<std::size_t>(size));
      step_lanes(kernels_for(kernels, size), s, weight, group, 1);
      for (const Estimate& estimate : group) {
        if (estimate.done || estimate.failed) {
          roots[static_cast<std::size_t>(estimate.i)] = settled_root(s, starts, estimate);
        } else {
          pending.push_back(estimate);
        }
      }
    }
    for (std::size_t first = 0; first < pending.size(); first += static_cast<std::size_t>(width)) {
      const auto size = std::min(static_cast<std::size_t>(width), pending.size() - first);
      const std::span<Estimate> group(pending.data() + first, size);
      step_lanes(kernels_for(kernels, static_cast<index_t>(size)), s, weight, group, kMaxSteps - 1);
      for (const Estimate& estimate : group) {
        roots[static_cast<std::size_t>(estimate.i)] = settled_root(s, starts, estimate);
      }
    }
  });
  return roots;
}

}  // namespace sorvenat::arrow
