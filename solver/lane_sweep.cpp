// Interior roots side by side. The control of each root (model choice,
// corrections, safeguards, the switch of fitting, the stopping test) is the
// scalar code of interior_steps.cpp, run lane by lane; the O(n) passes in
// between, which are nearly all of the work, run in the lane kernels for all
// roots still iterating. A root that has stopped keeps its lane, masked,
// until the last root of the group stops.
#include "solver/lane_sweep.h"

#include <algorithm>

#include "simd/lane_columns.h"
#include "solver/interior_root.h"
#include "solver/interior_steps.h"

namespace sorvenat {
namespace {

InteriorSums lane_sums(const LaneSums& sums, int l) {
  return {sums.psi[l], sums.dpsi[l], sums.phi[l], sums.dphi[l], sums.bound_sum[l]};
}

NearDistances near_distances(index_t n, const InteriorState& s, const double* lanes, int width,
                             int l) {
  const auto at = [&](index_t j) { return lanes[static_cast<std::ptrdiff_t>(j) * width + l]; };
  NearDistances near;
  near.poles[0] = (s.k > 0) ? at(s.k - 1) : 0.0;
  near.poles[1] = at(s.k);
  near.poles[2] = (s.k < n - 1) ? at(s.k + 1) : 0.0;
  near.at_i = at(s.lower_pole);
  near.at_ip = at(s.lower_pole + 1);
  return near;
}

}  // namespace

void interior_roots_side_by_side(const LaneKernels& kernels, index_t n, index_t first,
                                 index_t count, const double* d, const double* z, double rhoinv,
                                 double* lanes, double* lambda, double* work, std::ptrdiff_t ldw,
                                 RootOrigin* origins) {
  const int width = kernels.width;
  const unsigned all = (1u << count) - 1u;

  // Lanes beyond `count` repeat the last root and stay masked throughout.
  index_t lower_pole[kMaxLanes] = {};
  double h[kMaxLanes] = {};
  for (int l = 0; l < width; ++l) {
    lower_pole[l] = first + (l < count ? l : count - 1);
    h[l] = 0.5 * (d[lower_pole[l] + 1] - d[lower_pole[l]]);
  }
  double lower[kMaxLanes] = {};
  double upper[kMaxLanes] = {};
  kernels.midpoint_sums(n, d, z, lower_pole, h, all, lower, upper);

  InteriorState state[kMaxLanes];
  index_t k[kMaxLanes] = {};
  double origin[kMaxLanes] = {};
  double shift[kMaxLanes] = {};
  for (int l = 0; l < width; ++l) {
    if (l < count) state[l] = start_from_midpoint(lower_pole[l], d, z, rhoinv, lower[l], upper[l]);
    const InteriorState& s = state[l < count ? l : 0];
    k[l] = s.k;
    origin[l] = d[s.k];
    shift[l] = s.tau_start;
  }

  LaneSums sums;
  kernels.evaluate(n, d, z, lanes, k, origin, shift, all, true, &sums);
  for (int l = 0; l < count; ++l) {
    InteriorState& s = state[l];
    s.e = finish_evaluation(lane_sums(sums, l), z[s.k],
                            lanes[static_cast<std::ptrdiff_t>(s.k) * width + l], rhoinv, s.tau);
    choose_model(s, n);
  }

  unsigned active = all;
  for (;;) {
    for (int l = 0; l < count; ++l) {
      if (!((active >> l) & 1u)) continue;
      InteriorState& s = state[l];
      if (finished(s)) {
        active &= ~(1u << l);
        continue;
      }
      shift[l] = next_correction(s, d, z, near_distances(n, s, lanes, width, l), rhoinv);
    }
    if (active == 0) break;
    kernels.evaluate(n, d, z, lanes, k, origin, shift, active, false, &sums);
    for (int l = 0; l < count; ++l) {
      if (!((active >> l) & 1u)) continue;
      InteriorState& s = state[l];
      record_evaluation(
          s, finish_evaluation(lane_sums(sums, l), z[s.k],
                               lanes[static_cast<std::ptrdiff_t>(s.k) * width + l], rhoinv, s.tau));
    }
  }

  double* columns[kMaxLanes] = {};
  for (int l = 0; l < count; ++l) {
    const InteriorState& s = state[l];
    lambda[lower_pole[l]] = s.tau + d[s.k];
    if (origins != nullptr) origins[lower_pole[l]] = {s.k, s.tau};
    if (work != nullptr) columns[l] = work + static_cast<std::ptrdiff_t>(lower_pole[l]) * ldw;
  }
  if (work != nullptr) {
    // Column by column, each in one run of streaming stores.
    for (int l = 0; l < count; ++l) write_lane_column(n, lanes, width, l, columns[l]);
    lane_columns_written();
  }

  // A root whose iteration ran out of evaluations is finished on its own,
  // in its column, or without one in the lane scratch, which is no longer
  // needed (and is cleared again for the next group's masked lanes).
  bool scratch_used = false;
  for (int l = 0; l < count; ++l) {
    const InteriorState& s = state[l];
    if (met_with_finite_bound(s.e.converged, s.e.err_bound)) continue;
    InteriorRootEnd end{s.k, s.origin_left, {s.tau, s.tau_low, s.tau_high}, false};
    double* delta = work != nullptr ? columns[l] : lanes;
    scratch_used = scratch_used || work == nullptr;
    finish_interior_root(n, d, z, delta, rhoinv, end, &lambda[lower_pole[l]]);
    if (origins != nullptr) origins[lower_pole[l]] = {s.k, end.bracket.tau};
  }
  if (scratch_used) std::fill(lanes, lanes + n, 0.0);
}

}  // namespace sorvenat
