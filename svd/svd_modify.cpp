#include "svd/svd_modify.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <utility>

#include "driver/execution_plan.h"
#include "driver/large_pages.h"
#include "driver/parallel_for.h"
#include "guard/power_of_two.h"
#include "solver/constants.h"
#include "svd/basis_product.h"
#include "svd/core_svd.h"

namespace sorvenat::svd {
namespace {

// A remainder this small (in units of eps times the scale of the data) is
// rounding: the direction is taken as absent and completed instead.
constexpr double kRemainderUnits = 8.0;

std::size_t at(index_t i, index_t j, index_t ld) {
  return static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * static_cast<std::size_t>(ld);
}

double largest(const double* s, index_t r) {
  double top = 0.0;
  for (index_t j = 0; j < r; ++j) top = std::max(top, s[j]);
  return top;
}

// x <- x - B (B'x), and once more when the first pass cancelled more than
// half of x's length (the DGKS test, eta = 1/sqrt(2): "twice is enough",
// the second pass removes what the first left at the rounding level of its
// own products, relative to the length it had); the coefficients of the
// passes are added into coef (B rows-by-r at ld). A pass reads B twice,
// which for a tall thin B is most of the work outside the final product.
void project_out(index_t rows, index_t r, const double* b, index_t ld, std::vector<double>& x,
                 std::vector<double>& coef, int threads) {
  std::vector<double> pass(static_cast<std::size_t>(r));
  coef.assign(static_cast<std::size_t>(r), 0.0);
  double before = scaled_norm(x);
  for (int round = 0; round < 2; ++round) {
    transposed_product(rows, r, b, ld, x.data(), pass.data(), threads);
    subtract_product(rows, r, b, ld, pass.data(), x.data(), threads);
    for (std::size_t j = 0; j < pass.size(); ++j) coef[j] += pass[j];
    const double after = scaled_norm(x);
    if (after >= before * 0.7071067811865476) break;
    before = after;
  }
}

// A unit vector orthogonal to the columns of B (rows > r): the coordinate
// vector of B's shortest row, projected out (its remainder has length at
// least sqrt(1 - r/rows)).
std::vector<double> completion(index_t rows, index_t r, const double* b, index_t ld, int threads) {
  index_t best = 0;
  double best_norm = INFINITY;
  for (index_t i = 0; i < rows; ++i) {
    double sum = 0.0;
    for (index_t j = 0; j < r; ++j) sum += b[at(i, j, ld)] * b[at(i, j, ld)];
    if (sum < best_norm) {
      best_norm = sum;
      best = i;
    }
  }
  std::vector<double> x(static_cast<std::size_t>(rows), 0.0);
  x[static_cast<std::size_t>(best)] = 1.0;
  std::vector<double> coef;
  project_out(rows, r, b, ld, x, coef, threads);
  const double norm = scaled_norm(x);
  for (double& e : x) e /= norm;
  return x;
}

// The extra direction of a core: the remainder made a unit vector, or a
// completion when it is rounding (its weight then 0).
struct Extra {
  bool exists = false;
  double weight = 0.0;
  std::vector<double> direction;
};

Extra extra_direction(index_t rows, index_t r, const double* b, index_t ld,
                      std::vector<double> remainder, double tolerance, int threads) {
  Extra extra;
  extra.exists = rows > r;
  if (!extra.exists) return extra;
  const double norm = scaled_norm(remainder);
  if (norm <= tolerance) {
    extra.direction = completion(rows, r, b, ld, threads);
    return extra;
  }
  for (double& e : remainder) e /= norm;
  extra.weight = norm;
  extra.direction = std::move(remainder);
  return extra;
}

// The result's arrays for t triplets, large pages advised (a fresh 80 MB U
// otherwise takes 20000 page faults on its first write).
void fit(Values& x, std::size_t count) {
  if (x.capacity() < count) Values().swap(x);  // no copy of the old contents
  x.resize(count);
}

void allocate(SvdOutput& out, index_t t) {
  fit(out.u, static_cast<std::size_t>(out.m) * t);
  fit(out.v, static_cast<std::size_t>(out.n) * t);
  advise_large_pages(out.u.data(), out.u.size() * sizeof(double));
  advise_large_pages(out.v.data(), out.v.size() * sizeof(double));
}

// The new direction of an inserted column, q = (x - U p) / rho with
// p = U'x, is not formed when one pass would do (rho^2 = ||x||^2 - ||p||^2
// at least ||x||^2 / 2: the DGKS test of project_out passed): then
// [U q] W = U (W_top - p W_r / rho) + x W_r / rho, so x takes q's place in
// the product and U is read once fewer (a third of the memory traffic of a
// tall thin U). q so made is orthogonal to U to the rounding of one pass.
struct ImplicitDirection {
  bool used = false;
  std::vector<double> p;
  double rho = 0.0;
};

ImplicitDirection implicit_direction(const SvdInput& in, const double* x, double tolerance,
                                     int threads) {
  ImplicitDirection d;
  if (in.m <= in.r) return d;
  d.p.resize(static_cast<std::size_t>(in.r));
  transposed_product(in.m, in.r, in.u, in.ldu, x, d.p.data(), threads);
  const double x_norm = scaled_norm({x, static_cast<std::size_t>(in.m)});
  const double p_norm = scaled_norm(d.p);
  // rho^2 / ||x||^2 = (1 - ||p|| / ||x||) (1 + ||p|| / ||x||): no square of
  // a norm, which past 2^±511 leaves the range of a double.
  const double ratio = x_norm > 0.0 ? p_norm / x_norm : 1.0;
  const double fraction = (1.0 - ratio) * (1.0 + ratio);
  d.rho = x_norm * std::sqrt(std::max(fraction, 0.0));
  d.used = fraction >= 0.5 && d.rho > tolerance;
  return d;
}

// Data of a size below this are scaled up by a power of two first: the
// remainder of x, and with it the new direction, would otherwise lie in the
// subnormal range, rounded to a few bits, and come out far from orthogonal
// to U (1e-4 at a size of 1e-319).
constexpr double kTinyData = 0x1p-600;

void insert_column(const SvdInput& in, const double* x, index_t index, index_t keep, int threads,
                   SvdOutput& out);

// The insertion of x at 2^k times the data (exact for data this small), its
// singular values scaled back.
void insert_scaled_column(const SvdInput& in, const double* x, double size, index_t index,
                          index_t keep, int threads, SvdOutput& out) {
  const int k = -guard::exponent_of(size);
  std::vector<double> s(in.s, in.s + in.r);
  std::vector<double> x_scaled(x, x + in.m);
  for (double& e : s) e = guard::times_power_of_two(e, k);
  for (double& e : x_scaled) e = guard::times_power_of_two(e, k);
  SvdInput scaled = in;
  scaled.s = s.data();
  insert_column(scaled, x_scaled.data(), index, keep, threads, out);
  for (double& e : out.s) e = guard::times_power_of_two(e, -k);
}

void insert_column(const SvdInput& in, const double* x, index_t index, index_t keep, int threads,
                   SvdOutput& out) {
  const index_t m = in.m;
  const index_t r = in.r;
  const double scale = std::hypot(largest(in.s, r), scaled_norm({x, static_cast<std::size_t>(m)}));
  if (scale > 0.0 && scale < kTinyData) {
    insert_scaled_column(in, x, scale, index, keep, threads, out);
    return;
  }
  const double tolerance = kRemainderUnits * kEpsilon * scale;
  const ImplicitDirection implicit = implicit_direction(in, x, tolerance, threads);
  std::vector<double> p = implicit.p;
  Extra extra;
  if (implicit.used) {
    extra.exists = true;
    extra.weight = implicit.rho;
  } else {
    std::vector<double> remainder(x, x + m);
    project_out(m, r, in.u, in.ldu, remainder, p, threads);
    extra = extra_direction(m, r, in.u, in.ldu, std::move(remainder), tolerance, threads);
  }
  std::vector<double> w(p);
  w.push_back(extra.weight);
  CoreProblem problem;
  problem.s = std::span<const double>(in.s, static_cast<std::size_t>(r));
  problem.w = w;
  problem.appended = true;
  problem.extra_exists = extra.exists;
  problem.weight_scale = scale;
  problem.pole_scale = scale;
  const CoreSvd core = core_svd(problem, keep, threads);

  out.m = m;
  out.n = in.n + 1;
  out.r = core.count;
  out.s.assign(core.sigma.begin(), core.sigma.end());
  const index_t t = core.count;
  allocate(out, t);
  // U_new = U Qu(0:r, :) + q Qu(r, :), q formed or not.
  if (implicit.used) {
    Values weight(core.weight);
    for (index_t c = 0; c < t; ++c) {
      double* column = weight.data() + at(0, c, r + 1);
      const double last = column[r] / implicit.rho;
      for (index_t j = 0; j < r; ++j) column[j] -= p[static_cast<std::size_t>(j)] * last;
      column[r] = last;
    }
    basis_product(m, r, t, in.u, in.ldu, x, weight.data(), r + 1, out.u.data(), m, threads);
  } else {
    basis_product(m, r, t, in.u, in.ldu, extra.direction.empty() ? nullptr : extra.direction.data(),
                  core.weight.data(), r + 1, out.u.data(), m, threads);
  }
  // V_new = [V; e'] Qv with e' the new row at index.
  basis_product(index, r, t, in.v, in.ldv, nullptr, core.partner.data(), r + 1, out.v.data(), out.n,
                threads);
  basis_product(in.n - index, r, t, in.v + index, in.ldv, nullptr, core.partner.data(), r + 1,
                out.v.data() + index + 1, out.n, threads);
  for (index_t c = 0; c < t; ++c) out.v[at(index, c, out.n)] = core.partner[at(r, c, r + 1)];
}

void remove_column(const SvdInput& in, index_t index, index_t keep, int threads, SvdOutput& out) {
  const index_t n = in.n;
  const index_t r = in.r;
  std::vector<double> y(static_cast<std::size_t>(r));
  for (index_t j = 0; j < r; ++j) y[static_cast<std::size_t>(j)] = in.v[at(index, j, in.ldv)];
  std::vector<double> remainder(static_cast<std::size_t>(n), 0.0);
  remainder[static_cast<std::size_t>(index)] = 1.0;
  // With V square (n = r) e_j lies in its span: the remainder is rounding
  // and the extra direction does not exist, so the passes are not made.
  std::vector<double> ignored;
  if (n > r) project_out(n, r, in.v, in.ldv, remainder, ignored, threads);
  const Extra extra = extra_direction(n, r, in.v, in.ldv, std::move(remainder),
                                      kRemainderUnits * kEpsilon, threads);
  std::vector<double> w(y);
  w.push_back(extra.weight);
  CoreProblem problem;
  problem.s = std::span<const double>(in.s, static_cast<std::size_t>(r));
  problem.w = w;
  problem.appended = false;
  problem.extra_exists = extra.exists;
  problem.weight_scale = scaled_norm(w);
  problem.pole_scale = largest(in.s, r);
  const CoreSvd core = core_svd(problem, keep, threads);

  out.m = in.m;
  out.n = n - 1;
  out.r = core.count;
  out.s.assign(core.sigma.begin(), core.sigma.end());
  const index_t t = core.count;
  allocate(out, t);
  basis_product(in.m, r, t, in.u, in.ldu, nullptr, core.partner.data(), r, out.u.data(), in.m,
                threads);
  // V_new = [V nu] Qv without row index (which is 0 there: nu and the
  // weights make e_index orthogonal to every new column).
  const double* nu = extra.direction.empty() ? nullptr : extra.direction.data();
  basis_product(index, r, t, in.v, in.ldv, nu, core.weight.data(), r + 1, out.v.data(), out.n,
                threads);
  basis_product(n - index - 1, r, t, in.v + index + 1, in.ldv,
                nu == nullptr ? nullptr : nu + index + 1, core.weight.data(), r + 1,
                out.v.data() + index, out.n, threads);
}

bool holds(const Values& x, const double* p) {
  return p != nullptr && !x.empty() && std::less_equal<>()(x.data(), p) &&
         std::less<>()(p, x.data() + x.size());
}

// The result's arrays are written while the factors are read.
void require_apart(const SvdInput& in, const SvdOutput& out) {
  for (const Values* x : {&out.u, &out.v, &out.s}) {
    if (holds(*x, in.u) || holds(*x, in.v) || holds(*x, in.s)) {
      throw std::invalid_argument("svd: the result's arrays hold the factors being changed");
    }
  }
}

// The transpose: A' = V diag(s) U'.
SvdInput transposed(const SvdInput& in) {
  SvdInput t = in;
  std::swap(t.m, t.n);
  std::swap(t.u, t.v);
  std::swap(t.ldu, t.ldv);
  return t;
}

void transpose(SvdOutput& out) {
  std::swap(out.m, out.n);
  std::swap(out.u, out.v);
}

// out = H x, H = I - tau h h', x rows-by-count at ldx, out at rows (out
// may be x itself, ldx = rows): one pass that reads x and writes out, the
// columns over the threads.
void reflect(index_t rows, index_t count, const std::vector<double>& h, double tau, const double* x,
             index_t ldx, double* out, int threads) {
  std::vector<double> dots(static_cast<std::size_t>(count));
  transposed_product(rows, count, x, ldx, h.data(), dots.data(), threads);
  for (double& d : dots) d *= tau;
  std::atomic<index_t> next{0};
  const int used = static_cast<double>(rows) * count > 200000.0 ? threads : 1;
  parallel_for(used, [&](int) {
    for (index_t c = next.fetch_add(1); c < count; c = next.fetch_add(1)) {
      const double* column = x + at(0, c, ldx);
      double* target = out + at(0, c, rows);
      const double dc = dots[static_cast<std::size_t>(c)];
      for (index_t i = 0; i < rows; ++i)
        target[i] = column[i] - h[static_cast<std::size_t>(i)] * dc;
    }
  });
}

}  // namespace

SvdInput input_of(const SvdOutput& out) {
  SvdInput in;
  in.m = out.m;
  in.n = out.n;
  in.r = out.r;
  in.u = out.u.data();
  in.ldu = std::max<index_t>(1, out.m);
  in.s = out.s.data();
  in.v = out.v.data();
  in.ldv = std::max<index_t>(1, out.n);
  return in;
}

index_t inserted_count(index_t m, index_t n, index_t r, int axis) {
  return axis == 1 ? std::min({r + 1, m, n + 1}) : std::min({r + 1, m + 1, n});
}

index_t removed_count(index_t m, index_t n, index_t r, int axis) {
  return axis == 1 ? std::min({r, m, n - 1}) : std::min({r, m - 1, n});
}

index_t updated_count(index_t m, index_t n, index_t r) {
  return std::min({r + 1, m, n});
}

int svd_threads(const CallContext& context, const SvdInput& in) {
  return plan_for(context, std::max(in.m, in.n)).threads;
}

void svd_insert(const CallContext& context, const SvdInput& in, const double* x, int axis,
                index_t index, index_t keep, SvdOutput& out) {
  require_apart(in, out);
  const int threads = svd_threads(context, in);
  if (axis == 1) {
    insert_column(in, x, index, keep, threads, out);
    return;
  }
  transpose(out);
  insert_column(transposed(in), x, index, keep, threads, out);
  transpose(out);
}

SvdOutput svd_insert(const CallContext& context, const SvdInput& in, const double* x, int axis,
                     index_t index, index_t keep) {
  SvdOutput out;
  svd_insert(context, in, x, axis, index, keep, out);
  return out;
}

SvdOutput svd_remove(const CallContext& context, const SvdInput& in, int axis, index_t index,
                     index_t keep) {
  const int threads = svd_threads(context, in);
  SvdOutput out;
  if (axis == 1) {
    remove_column(in, index, keep, threads, out);
    return out;
  }
  remove_column(transposed(in), index, keep, threads, out);
  transpose(out);
  return out;
}

SvdOutput svd_update(const CallContext& context, const SvdInput& in, const double* a,
                     const double* b, index_t keep) {
  SvdOutput out;
  svd_update(context, in, a, b, keep, out);
  return out;
}

void svd_update(const CallContext& context, const SvdInput& in, const double* a, const double* b,
                index_t keep, SvdOutput& out) {
  require_apart(in, out);
  const int threads = svd_threads(context, in);
  const index_t n = in.n;
  const index_t r = in.r;
  // H b = gamma e_0 with h = b / ||b|| + sign(b_0) e_0 (no cancellation in
  // h_0), h'h = 2 (1 + |b_0| / ||b||): b taken to unit length first, so that
  // no square of its size is formed (past 2^511 it would overflow).
  // A b of a size below kTinyData is taken at 2^k b (exact): its length
  // rounded to the subnormal grid would leave h, and so V, far from unit
  // length, and gamma a off by as much.
  std::vector<double> h(b, b + n);
  const double beta = scaled_norm(h);
  const int k = beta > 0.0 && beta < kTinyData ? -guard::exponent_of(beta) : 0;
  for (double& e : h) e = guard::times_power_of_two(e, k);
  const double beta_k = k == 0 ? beta : scaled_norm(h);
  const double sign = std::signbit(b[0]) ? -1.0 : 1.0;
  const double gamma = -sign * beta_k;
  double tau = 0.0;
  if (beta > 0.0) {
    const double h0 = std::fabs(h[0]);
    for (double& e : h) e /= beta_k;
    h[0] += sign;
    tau = 1.0 / (1.0 + h0 / beta_k);
  }

  // V1 = H V, packed at leading dimension n.
  Values v1(static_cast<std::size_t>(n) * r);
  reflect(n, r, h, tau, in.v, in.ldv, v1.data(), threads);
  // The column that comes back: (A H) e_0 + gamma a = U (s .* V1(0, :)') + gamma a,
  // added as column -= U (-weights) on the threads (the same sums).
  std::vector<double> column(a, a + in.m);
  for (double& e : column) e = guard::times_power_of_two(e, -k) * gamma;
  std::vector<double> negative_weights(static_cast<std::size_t>(r));
  for (index_t j = 0; j < r; ++j) {
    negative_weights[static_cast<std::size_t>(j)] = -(in.s[j] * v1[at(0, j, n)]);
  }
  subtract_product(in.m, r, in.u, in.ldu, negative_weights.data(), column.data(), threads);

  SvdInput reflected = in;
  reflected.v = v1.data();
  reflected.ldv = n;
  SvdOutput removed;
  remove_column(reflected, 0, 0, threads, removed);
  insert_column(input_of(removed), column.data(), 0, keep, threads, out);
  if (tau != 0.0) reflect(n, out.r, h, tau, out.v.data(), n, out.v.data(), threads);
}

}  // namespace sorvenat::svd
