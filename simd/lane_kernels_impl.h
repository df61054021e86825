// The lane kernels, written once over a small set of per-lane IEEE
// operations and instantiated per instruction set: included only by the
// lane_kernels_*.cpp files, after they define SORVENAT_LANE_NAMESPACE.
// Nothing here may be emitted out of line or fuse operations, so that every
// set gives the plain path's bits; see docs/development.md, "The lane
// kernels".
#pragma once

#include <cstddef>

#include "simd/lane_kernels.h"

#ifndef SORVENAT_LANE_NAMESPACE
#error "define SORVENAT_LANE_NAMESPACE to the instruction set's name first"
#endif

namespace sorvenat::SORVENAT_LANE_NAMESPACE {
namespace {

// One lane: the operations on plain doubles.
struct PlainOps {
  using reg = double;
  using mask = bool;
  static constexpr int width = 1;
  static reg load(const double* p) { return *p; }
  static void store(double* p, reg v) { *p = v; }
  static reg set1(double x) { return x; }
  static reg zero() { return 0.0; }
  static reg add(reg a, reg b) { return a + b; }
  static reg sub(reg a, reg b) { return a - b; }
  static reg mul(reg a, reg b) { return a * b; }
  static reg div(reg a, reg b) { return a / b; }
  static reg abs(reg a) { return __builtin_fabs(a); }
  static mask less(reg a, reg b) { return a < b; }
  static mask lanes(unsigned bits) { return (bits & 1u) != 0; }
  static reg select(mask m, reg a, reg b) { return m ? a : b; }
};

// The lanes of a pass that all take the term of pole j.
struct EveryLane {};

// `updated` where the lane takes the term, `kept` where it does not.
template <class O>
typename O::reg take(EveryLane, typename O::reg updated, typename O::reg) {
  return updated;
}
template <class O>
typename O::reg take(typename O::mask taking, typename O::reg updated, typename O::reg kept) {
  return O::select(taking, updated, kept);
}

// Smallest and largest index over the active lanes, and the indices as
// doubles (inactive lanes take the smallest, which adds no masked range).
template <class O>
void index_range(const index_t* idx, unsigned active, index_t* lo, index_t* hi, double* as_double) {
  index_t mn = 0;
  index_t mx = -1;
  bool first = true;
  for (int l = 0; l < O::width; ++l) {
    if (!((active >> l) & 1u)) continue;
    if (first || idx[l] < mn) mn = idx[l];
    if (first || idx[l] > mx) mx = idx[l];
    first = false;
  }
  for (int l = 0; l < O::width; ++l) {
    as_double[l] = static_cast<double>(((active >> l) & 1u) ? idx[l] : mn);
  }
  *lo = mn;
  *hi = mx;
}

// Term j of a midpoint sum: z_j^2 / delta_j with delta_j = (d_j - d_i) - h,
// formed on the fly as the one-root pass would have stored it.
template <class O>
typename O::reg midpoint_term(const double* d, const double* z, index_t j, typename O::reg di,
                              typename O::reg h) {
  const typename O::reg delta = O::sub(O::sub(O::set1(d[j]), di), h);
  return O::div(O::set1(z[j] * z[j]), delta);
}

template <class O>
void midpoint_sums(index_t n, const double* d, const double* z, const index_t* ii, const double* h,
                   unsigned active, double* lower, double* upper) {
  using reg = typename O::reg;
  constexpr int W = O::width;
  index_t imin;
  index_t imax;
  double ii_d[W];
  index_t ip[W];
  double ip_d[W];
  double di[W];
  for (int l = 0; l < W; ++l) {
    ip[l] = ii[l] + 1;
    di[l] = d[ii[l]];
  }
  index_range<O>(ii, active, &imin, &imax, ii_d);
  index_t ipmin;
  index_t ipmax;
  index_range<O>(ip, active, &ipmin, &ipmax, ip_d);
  const reg iiv = O::load(ii_d);
  const reg ipv = O::load(ip_d);
  const reg div_ = O::load(di);
  const reg hv = O::load(h);

  // lower: j < i, ascending; upper: j > i + 1, descending. Past the
  // smallest (largest) index of the group only the lanes still inside
  // their range take the term.
  reg lo = O::zero();
  const auto add_lower = [&](index_t j, auto taking) {
    lo = take<O>(taking, O::add(lo, midpoint_term<O>(d, z, j, div_, hv)), lo);
  };
  reg up = O::zero();
  const auto add_upper = [&](index_t j, auto taking) {
    up = take<O>(taking, O::add(up, midpoint_term<O>(d, z, j, div_, hv)), up);
  };
  index_t j = 0;
  for (; j < imin; ++j) add_lower(j, EveryLane{});
  for (; j < imax; ++j) add_lower(j, O::less(O::set1(static_cast<double>(j)), iiv));
  for (j = n - 1; j > ipmax; --j) add_upper(j, EveryLane{});
  for (; j > ipmin; --j) add_upper(j, O::less(ipv, O::set1(static_cast<double>(j))));
  // The accumulators leave their registers only here. Staging them through
  // a local array let the compiler keep lo and up in that array all along,
  // and every term then waited on a store and a reload of its sum.
  O::store(lower, lo);
  O::store(upper, up);
}

// Every: all lanes active, so that no element keeps its old value (the
// blend, three operations a term in SSE2, drops out; the bits are the same).
template <class O, bool Fresh, bool Every>
void evaluate_lanes(index_t n, const double* d, const double* z, double* lanes, const index_t* k,
                    const double* origin, const double* shift, unsigned active, LaneSums* sums) {
  using reg = typename O::reg;
  constexpr int W = O::width;
  index_t kmin;
  index_t kmax;
  double k_d[W];
  index_range<O>(k, active, &kmin, &kmax, k_d);
  const reg kv = O::load(k_d);
  const reg origin_v = O::load(origin);
  const reg shift_v = O::load(shift);
  const auto act = O::lanes(active);

  // The update of element j, blended so that finished lanes keep theirs.
  const auto update = [&](index_t j) {
    double* p = lanes + static_cast<std::ptrdiff_t>(j) * W;
    reg delta;
    if constexpr (Fresh && Every) {
      delta = O::sub(O::sub(O::set1(d[j]), origin_v), shift_v);
    } else if constexpr (Every) {
      delta = O::sub(O::load(p), shift_v);
    } else {
      const reg old = O::load(p);
      const reg fresh =
          Fresh ? O::sub(O::sub(O::set1(d[j]), origin_v), shift_v) : O::sub(old, shift_v);
      delta = O::select(act, fresh, old);
    }
    O::store(p, delta);
    return delta;
  };

  // Poles below the origin, ascending: psi, dpsi and the running total of
  // psi. A lane stops taking terms at its own k.
  reg psi = O::zero();
  reg dpsi = O::zero();
  reg bound = O::zero();
  const auto add_below = [&](index_t j, reg delta, auto taking) {
    const reg zj = O::set1(z[j]);
    const reg t = O::div(zj, delta);
    psi = take<O>(taking, O::add(psi, O::mul(zj, t)), psi);
    dpsi = take<O>(taking, O::add(dpsi, O::mul(t, t)), dpsi);
    bound = take<O>(taking, O::add(bound, psi), bound);
  };
  index_t j = 0;
  for (; j < kmin; ++j) add_below(j, update(j), EveryLane{});
  for (; j < kmax; ++j) add_below(j, update(j), O::less(O::set1(static_cast<double>(j)), kv));
  update(kmax);
  bound = O::abs(bound);

  // Poles above the origin, descending: phi, dphi, and the running total of
  // phi added to the bound. A lane starts taking terms above its own k; the
  // elements up to kmax are updated already.
  reg phi = O::zero();
  reg dphi = O::zero();
  const auto add_above = [&](index_t j, reg delta, auto taking) {
    const reg zj = O::set1(z[j]);
    const reg t = O::div(zj, delta);
    phi = take<O>(taking, O::add(phi, O::mul(zj, t)), phi);
    dphi = take<O>(taking, O::add(dphi, O::mul(t, t)), dphi);
    bound = take<O>(taking, O::add(bound, phi), bound);
  };
  for (j = n - 1; j > kmax; --j) add_above(j, update(j), EveryLane{});
  for (; j > kmin; --j) {
    add_above(j, O::load(lanes + static_cast<std::ptrdiff_t>(j) * W),
              O::less(kv, O::set1(static_cast<double>(j))));
  }
  O::store(sums->psi, psi);
  O::store(sums->dpsi, dpsi);
  O::store(sums->phi, phi);
  O::store(sums->dphi, dphi);
  O::store(sums->bound_sum, bound);
}

template <class O>
void evaluate(index_t n, const double* d, const double* z, double* lanes, const index_t* k,
              const double* origin, const double* shift, unsigned active, bool fresh,
              LaneSums* sums) {
  const bool every = active == (1u << O::width) - 1u;
  if (fresh && every) {
    evaluate_lanes<O, true, true>(n, d, z, lanes, k, origin, shift, active, sums);
  } else if (fresh) {
    evaluate_lanes<O, true, false>(n, d, z, lanes, k, origin, shift, active, sums);
  } else if (every) {
    evaluate_lanes<O, false, true>(n, d, z, lanes, k, origin, shift, active, sums);
  } else {
    evaluate_lanes<O, false, false>(n, d, z, lanes, k, origin, shift, active, sums);
  }
}

// evaluate_lanes<O, true, Every> without its stores and its bound: the
// same delta_j for every lane that takes the term, the same terms in the
// same order. A lane outside `active` divides by 1, not by an unset
// delta.
template <class O, bool Every>
void fresh_sums_lanes(index_t n, const double* d, const double* z, const index_t* k,
                      const double* origin, const double* shift, unsigned active, LaneSums* sums) {
  using reg = typename O::reg;
  constexpr int W = O::width;
  index_t kmin;
  index_t kmax;
  double k_d[W];
  index_range<O>(k, active, &kmin, &kmax, k_d);
  const reg kv = O::load(k_d);
  const reg origin_v = O::load(origin);
  const reg shift_v = O::load(shift);
  const auto act = O::lanes(active);
  const auto delta_at = [&](index_t j) {
    const reg fresh = O::sub(O::sub(O::set1(d[j]), origin_v), shift_v);
    if constexpr (Every) {
      return fresh;
    } else {
      return O::select(act, fresh, O::set1(1.0));
    }
  };
  reg psi = O::zero();
  reg dpsi = O::zero();
  const auto add_below = [&](index_t j, auto taking) {
    const reg zj = O::set1(z[j]);
    const reg t = O::div(zj, delta_at(j));
    psi = take<O>(taking, O::add(psi, O::mul(zj, t)), psi);
    dpsi = take<O>(taking, O::add(dpsi, O::mul(t, t)), dpsi);
  };
  index_t j = 0;
  for (; j < kmin; ++j) add_below(j, EveryLane{});
  for (; j < kmax; ++j) add_below(j, O::less(O::set1(static_cast<double>(j)), kv));
  reg phi = O::zero();
  reg dphi = O::zero();
  const auto add_above = [&](index_t j, auto taking) {
    const reg zj = O::set1(z[j]);
    const reg t = O::div(zj, delta_at(j));
    phi = take<O>(taking, O::add(phi, O::mul(zj, t)), phi);
    dphi = take<O>(taking, O::add(dphi, O::mul(t, t)), dphi);
  };
  for (j = n - 1; j > kmax; --j) add_above(j, EveryLane{});
  for (; j > kmin; --j) add_above(j, O::less(kv, O::set1(static_cast<double>(j))));
  O::store(sums->psi, psi);
  O::store(sums->dpsi, dpsi);
  O::store(sums->phi, phi);
  O::store(sums->dphi, dphi);
}

template <class O>
void fresh_sums(index_t n, const double* d, const double* z, const index_t* k, const double* origin,
                const double* shift, unsigned active, LaneSums* sums) {
  if (active == (1u << O::width) - 1u) {
    fresh_sums_lanes<O, true>(n, d, z, k, origin, shift, active, sums);
  } else {
    fresh_sums_lanes<O, false>(n, d, z, k, origin, shift, active, sums);
  }
}

// One register of products: z_i = (column_i / (d_i - d_j)) * z_i.
template <class O>
void scale_product(const double* column, const double* d, typename O::reg dj, double* z) {
  const auto factor = O::div(O::load(column), O::sub(O::load(d), dj));
  O::store(z, O::mul(factor, O::load(z)));
}

template <class O>
void scale_products(index_t count, const double* column, const double* d, double dj, double* z) {
  constexpr int W = O::width;
  const typename O::reg djv = O::set1(dj);
  index_t i = 0;
  for (; i + W <= count; i += W) scale_product<O>(column + i, d + i, djv, z + i);
  for (; i < count; ++i) scale_product<PlainOps>(column + i, d + i, dj, z + i);
}

// One register of quotients: out_i = z_i / column_i.
template <class O>
void quotient(const double* z, const double* column, double* out) {
  O::store(out, O::div(O::load(z), O::load(column)));
}

template <class O>
void divide(index_t count, const double* z, const double* column, double* out) {
  constexpr int W = O::width;
  index_t i = 0;
  for (; i + W <= count; i += W) quotient<O>(z + i, column + i, out + i);
  for (; i < count; ++i) quotient<PlainOps>(z + i, column + i, out + i);
}

template <class O>
constexpr LaneKernels make_kernels(SimdLevel level) {
  return LaneKernels{level, O::width, &midpoint_sums<O>, &evaluate<O>, &fresh_sums<O>};
}

template <class O>
constexpr AssemblyKernels make_assembly_kernels(SimdLevel level) {
  return AssemblyKernels{level, O::width, &scale_products<O>, &divide<O>};
}

}  // namespace
}  // namespace sorvenat::SORVENAT_LANE_NAMESPACE
