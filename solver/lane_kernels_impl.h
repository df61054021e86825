// The lane kernels, written once over a small set of vector operations and
// instantiated per instruction set. Included only by the lane_kernels_*.cpp
// files, each compiled for its own instruction set, which first define
// SORVENAT_LANE_NAMESPACE to the set's name. Everything here then lives in
// that set's own namespace, with internal linkage, and uses nothing of the
// standard library or of a shared header that could be instantiated or
// emitted out of line: a weak definition compiled for a wider set (a
// standard template at -O0, say) could otherwise be the one the linker keeps
// for the code that runs on a processor without it. The per-set namespace
// also names every function of a wider set in the symbol table, where a test
// of the disassembly looks for wide instructions outside them.
//
// Each operation maps to one IEEE operation per lane (add, sub, mul, div,
// sign-bit clear, compare, bitwise select; lanes() makes the mask of a set of
// lanes from its bits); the project compiles with -ffp-contract=off, so no
// multiply and add are ever fused.
#pragma once

#include <cstddef>

#include "lane_kernels.h"

#ifndef SORVENAT_LANE_NAMESPACE
#error "define SORVENAT_LANE_NAMESPACE to the instruction set's name first"
#endif

namespace sorvenat::SORVENAT_LANE_NAMESPACE {
namespace {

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

  // delta_j = (d_j - d_i) - h, formed on the fly as the one-root pass would
  // have stored it.
  reg lo = O::zero();
  index_t j = 0;
  for (; j < imin; ++j) {
    const reg delta = O::sub(O::sub(O::set1(d[j]), div_), hv);
    lo = O::add(lo, O::div(O::set1(z[j] * z[j]), delta));
  }
  for (; j < imax; ++j) {
    const reg delta = O::sub(O::sub(O::set1(d[j]), div_), hv);
    const auto below = O::less(O::set1(static_cast<double>(j)), iiv);
    lo = O::select(below, O::add(lo, O::div(O::set1(z[j] * z[j]), delta)), lo);
  }
  reg up = O::zero();
  for (j = n - 1; j > ipmax; --j) {
    const reg delta = O::sub(O::sub(O::set1(d[j]), div_), hv);
    up = O::add(up, O::div(O::set1(z[j] * z[j]), delta));
  }
  for (; j > ipmin; --j) {
    const reg delta = O::sub(O::sub(O::set1(d[j]), div_), hv);
    const auto above = O::less(ipv, O::set1(static_cast<double>(j)));
    up = O::select(above, O::add(up, O::div(O::set1(z[j] * z[j]), delta)), up);
  }
  // The accumulators leave their registers only here. Staging them through
  // a local array let the compiler keep lo and up in that array all along,
  // and every term then waited on a store and a reload of its sum.
  O::store(lower, lo);
  O::store(upper, up);
}

template <class O, bool Fresh>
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
    const reg old = O::load(p);
    reg fresh;
    if constexpr (Fresh) {
      fresh = O::sub(O::sub(O::set1(d[j]), origin_v), shift_v);
    } else {
      fresh = O::sub(old, shift_v);
    }
    const reg delta = O::select(act, fresh, old);
    O::store(p, delta);
    return delta;
  };

  // Poles below the origin, ascending: psi, dpsi and the running total of
  // psi. A lane stops taking terms at its own k.
  reg psi = O::zero();
  reg dpsi = O::zero();
  reg bound = O::zero();
  index_t j = 0;
  for (; j < kmin; ++j) {
    const reg delta = update(j);
    const reg zj = O::set1(z[j]);
    const reg t = O::div(zj, delta);
    psi = O::add(psi, O::mul(zj, t));
    dpsi = O::add(dpsi, O::mul(t, t));
    bound = O::add(bound, psi);
  }
  for (; j < kmax; ++j) {
    const reg delta = update(j);
    const reg zj = O::set1(z[j]);
    const reg t = O::div(zj, delta);
    const auto below = O::less(O::set1(static_cast<double>(j)), kv);
    psi = O::select(below, O::add(psi, O::mul(zj, t)), psi);
    dpsi = O::select(below, O::add(dpsi, O::mul(t, t)), dpsi);
    bound = O::select(below, O::add(bound, psi), bound);
  }
  update(kmax);
  bound = O::abs(bound);

  // Poles above the origin, descending: phi, dphi, and the running total of
  // phi added to the bound. A lane starts taking terms above its own k.
  reg phi = O::zero();
  reg dphi = O::zero();
  for (j = n - 1; j > kmax; --j) {
    const reg delta = update(j);
    const reg zj = O::set1(z[j]);
    const reg t = O::div(zj, delta);
    phi = O::add(phi, O::mul(zj, t));
    dphi = O::add(dphi, O::mul(t, t));
    bound = O::add(bound, phi);
  }
  for (; j > kmin; --j) {
    const reg delta = O::load(lanes + static_cast<std::ptrdiff_t>(j) * W);
    const reg zj = O::set1(z[j]);
    const reg t = O::div(zj, delta);
    const auto above = O::less(kv, O::set1(static_cast<double>(j)));
    phi = O::select(above, O::add(phi, O::mul(zj, t)), phi);
    dphi = O::select(above, O::add(dphi, O::mul(t, t)), dphi);
    bound = O::select(above, O::add(bound, phi), bound);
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
  if (fresh) {
    evaluate_lanes<O, true>(n, d, z, lanes, k, origin, shift, active, sums);
  } else {
    evaluate_lanes<O, false>(n, d, z, lanes, k, origin, shift, active, sums);
  }
}

template <class O>
void scale_products(index_t count, const double* column, const double* d, double dj, double* z) {
  constexpr int W = O::width;
  const typename O::reg djv = O::set1(dj);
  index_t i = 0;
  for (; i + W <= count; i += W) {
    const auto factor = O::div(O::load(column + i), O::sub(O::load(d + i), djv));
    O::store(z + i, O::mul(factor, O::load(z + i)));
  }
  for (; i < count; ++i) z[i] = (column[i] / (d[i] - dj)) * z[i];
}

template <class O>
void divide(index_t count, const double* z, const double* column, double* out) {
  constexpr int W = O::width;
  index_t i = 0;
  for (; i + W <= count; i += W) O::store(out + i, O::div(O::load(z + i), O::load(column + i)));
  for (; i < count; ++i) out[i] = z[i] / column[i];
}

template <class O>
constexpr LaneKernels make_kernels(SimdLevel level) {
  return LaneKernels{level,        O::width,           &midpoint_sums<O>,
                     &evaluate<O>, &scale_products<O>, &divide<O>};
}

}  // namespace
}  // namespace sorvenat::SORVENAT_LANE_NAMESPACE
