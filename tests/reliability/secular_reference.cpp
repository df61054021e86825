#include "tests/reliability/secular_reference.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

namespace sorvenat::reliability {
namespace {

// A small owner of one MPFR number.
class Mp {
 public:
  explicit Mp(long bits) { mpfr_init2(value_, bits); }
  ~Mp() { mpfr_clear(value_); }
  Mp(const Mp&) = delete;
  Mp& operator=(const Mp&) = delete;
  mpfr_ptr get() { return value_; }
  operator mpfr_ptr() { return value_; }

 private:
  mpfr_t value_;
};

// Everything one worker needs to solve roots of one problem: the squared
// weights (shared, read only) and its own pole offsets c_j = d_j - d_k.
struct RootWorkspace {
  RootWorkspace(const SecularProblem& problem, const std::vector<mpfr_ptr>& zz, long bits)
      : problem(problem),
        zz(zz),
        bits(bits),
        rhoinv(bits),
        tau(bits),
        t(bits),
        u(bits),
        g1(bits),
        g3(bits),
        g(bits),
        dg(bits),
        scratch(bits) {
    c.resize(problem.d.size());
    for (auto& value : c) mpfr_init2(&value, bits);
    mpfr_set_d(rhoinv, problem.rho, MPFR_RNDN);
    mpfr_ui_div(rhoinv, 1, rhoinv, MPFR_RNDN);
  }
  ~RootWorkspace() {
    for (auto& value : c) mpfr_clear(&value);
  }

  // Offsets of every pole from the origin pole d_k, correctly rounded.
  void set_origin(int k) {
    for (std::size_t j = 0; j < c.size(); ++j) {
      mpfr_set_d(&c[j], problem.d[j], MPFR_RNDN);
      mpfr_sub_d(&c[j], &c[j], problem.d[k], MPFR_RNDN);
    }
    origin = k;
  }

  // g(tau) = tau * f(d_k + tau) and its derivative. Multiplying by tau removes
  // the origin pole (its term becomes -z_k^2), so g is smooth on the whole
  // half-interval that holds the root, and Newton steps on it behave. With
  // t_j = 1/(c_j - tau):
  //   g  = tau/rho - z_k^2 + tau * sum_{j != k} z_j^2 t_j
  //   g' = 1/rho + sum_{j != k} z_j^2 t_j + tau * sum_{j != k} z_j^2 t_j^2
  void evaluate(mpfr_ptr at) {
    mpfr_set_zero(g1, 1);
    mpfr_set_zero(g3, 1);
    const int n = static_cast<int>(c.size());
    for (int j = 0; j < n; ++j) {
      if (j == origin) continue;
      mpfr_sub(t, &c[j], at, MPFR_RNDN);
      mpfr_ui_div(t, 1, t, MPFR_RNDN);
      mpfr_mul(u, zz[j], t, MPFR_RNDN);
      mpfr_add(g1, g1, u, MPFR_RNDN);
      mpfr_mul(u, u, t, MPFR_RNDN);
      mpfr_add(g3, g3, u, MPFR_RNDN);
    }
    mpfr_mul(g, at, g1, MPFR_RNDN);
    mpfr_sub(g, g, zz[origin], MPFR_RNDN);
    mpfr_mul(scratch, at, rhoinv, MPFR_RNDN);
    mpfr_add(g, g, scratch, MPFR_RNDN);
    mpfr_mul(dg, at, g3, MPFR_RNDN);
    mpfr_add(dg, dg, g1, MPFR_RNDN);
    mpfr_add(dg, dg, rhoinv, MPFR_RNDN);
  }

  const SecularProblem& problem;
  const std::vector<mpfr_ptr>& zz;
  long bits;
  std::vector<__mpfr_struct> c;  // mpfr_t is an array type
  int origin = 0;
  Mp rhoinv, tau, t, u, g1, g3, g, dg, scratch;
};

// The sign of f at d_k + at, from g = at * f.
int sign_of_f(RootWorkspace& ws, mpfr_ptr at) {
  ws.evaluate(at);
  return mpfr_sgn(ws.g.get()) * mpfr_sgn(at);
}

// A starting offset good to about the precision of long double: g's sign is
// bisected over the bit patterns of the doubles between the bracket's ends.
// Those patterns are ordered like the magnitudes, so each step halves the
// number of doubles left, and 64 steps reach a root 1e-300 from its pole as
// readily as one in the middle of the interval. Only a start: the MPFR stage
// keeps the exact bracket and does not rely on it.
double coarse_offset(const SecularProblem& problem, int origin, const std::vector<long double>& zz,
                     double far_end) {
  const int n = static_cast<int>(problem.d.size());
  std::vector<long double> c(n);
  for (int j = 0; j < n; ++j) {
    c[j] = static_cast<long double>(problem.d[j]) - problem.d[origin];
  }
  const long double rhoinv = 1.0L / problem.rho;
  auto g_negative = [&](double tau) {
    long double sum = 0;
    for (int j = 0; j < n; ++j) {
      if (j != origin) sum += zz[j] / (c[j] - tau);
    }
    return tau * rhoinv - zz[origin] + tau * sum < 0;
  };
  const double sign = far_end < 0 ? -1.0 : 1.0;
  std::uint64_t low = 0;  // pattern of +0: g < 0 next to the origin pole
  std::uint64_t high;
  const double magnitude = std::abs(far_end);
  std::memcpy(&high, &magnitude, sizeof high);
  while (high - low > 1) {
    const std::uint64_t mid = low + (high - low) / 2;
    double tau;
    std::memcpy(&tau, &mid, sizeof tau);
    (g_negative(sign * tau) ? low : high) = mid;
  }
  double tau;
  std::memcpy(&tau, &high, sizeof tau);
  return sign * tau;
}

// Safeguarded Newton on g between `neg` (where g < 0: the end at the origin
// pole, tau = 0) and `pos` (where g >= 0), from `start`. A Newton step is
// taken when it stays inside the bracket and has at least halved the step
// before; otherwise the bracket is bisected. Returns the number of
// evaluations.
int refine(RootWorkspace& ws, mpfr_ptr neg, mpfr_ptr pos, double start) {
  const long bits = ws.bits;
  Mp x(bits), step(bits), old_step(bits), next(bits), width(bits), size(bits);
  mpfr_set_d(x, start, MPFR_RNDN);
  if (mpfr_cmp(x, neg) * mpfr_cmp(x, pos) >= 0) {
    mpfr_add(x, neg, pos, MPFR_RNDN);
    mpfr_div_2ui(x, x, 1, MPFR_RNDN);
  }
  mpfr_sub(old_step, pos, neg, MPFR_RNDN);
  mpfr_abs(old_step, old_step, MPFR_RNDN);
  const int limit = 8 * static_cast<int>(bits) + 4000;
  int steps = 0;
  while (steps < limit) {
    ws.evaluate(x);
    ++steps;
    if (mpfr_zero_p(ws.g.get())) break;
    mpfr_set(mpfr_sgn(ws.g.get()) < 0 ? neg : pos, x, MPFR_RNDN);

    // Converged when Newton's step is below the working precision relative
    // to the offset itself: g is then at its rounding floor.
    mpfr_abs(size, x, MPFR_RNDN);
    mpfr_mul_2si(size, size, -(bits - 8), MPFR_RNDN);
    bool newton = !mpfr_zero_p(ws.dg.get());
    if (newton) {
      mpfr_div(step, ws.g, ws.dg, MPFR_RNDN);
      if (mpfr_cmpabs(step, size) <= 0) break;
      mpfr_sub(next, x, step, MPFR_RNDN);
      // Newton's point is kept to [neg, pos] (in either orientation). A root
      // can lie at an end to within the rounding of 1/rho (order 1: the
      // upper bound rho z_1^2 is the root itself), and Newton's point then
      // falls just beyond it; taking the end, where g is finite, instead of
      // bisecting saves some 250 steps. A point clamped back onto x itself
      // is no step at all: the bracket is bisected.
      const int orientation = mpfr_cmp(pos, neg);
      if (mpfr_cmp(next, pos) * orientation > 0) mpfr_set(next, pos, MPFR_RNDN);
      if (mpfr_cmp(next, neg) * orientation < 0) mpfr_set(next, neg, MPFR_RNDN);
      mpfr_sub(step, x, next, MPFR_RNDN);
      mpfr_mul_2ui(width, step, 1, MPFR_RNDN);
      newton = !mpfr_zero_p(step) && mpfr_cmpabs(width, old_step) <= 0;
    }
    if (!newton) {
      mpfr_add(next, neg, pos, MPFR_RNDN);
      mpfr_div_2ui(next, next, 1, MPFR_RNDN);
      mpfr_sub(step, x, next, MPFR_RNDN);
    }
    mpfr_abs(old_step, step, MPFR_RNDN);
    mpfr_set(x, next, MPFR_RNDN);

    // Converged also when the step or the bracket is below the working
    // precision relative to the offset.
    mpfr_abs(size, x, MPFR_RNDN);
    mpfr_mul_2si(size, size, -(bits - 8), MPFR_RNDN);
    mpfr_sub(width, pos, neg, MPFR_RNDN);
    if (mpfr_cmpabs(old_step, size) <= 0 || mpfr_cmpabs(width, size) <= 0) break;
  }
  mpfr_set(ws.tau, x, MPFR_RNDN);
  return steps;
}

// Root i (0-based): brackets it on the half-interval next to its origin pole
// and refines it there. Leaves the origin in ws.origin and the offset in
// ws.tau; returns the number of evaluations.
int solve_root(RootWorkspace& ws, const std::vector<long double>& zz_long, int i) {
  const SecularProblem& problem = ws.problem;
  const int n = static_cast<int>(problem.d.size());
  const long bits = ws.bits;
  Mp neg(bits), pos(bits);
  ws.set_origin(i);
  if (i < n - 1) {
    // Interval (d_i, d_{i+1}): the sign of f at its midpoint picks the half,
    // and the pole at that end becomes the origin.
    Mp mid(bits);
    mpfr_set_d(mid, problem.d[i + 1], MPFR_RNDN);
    mpfr_sub_d(mid, mid, problem.d[i], MPFR_RNDN);
    mpfr_div_2ui(mid, mid, 1, MPFR_RNDN);
    if (sign_of_f(ws, mid) > 0) {
      mpfr_set_zero(neg, 1);
      mpfr_set(pos, mid, MPFR_RNDN);
    } else {
      // Origin d_{i+1}: g(-mid) = -mid * f(midpoint) >= 0.
      ws.set_origin(i + 1);
      mpfr_set_zero(neg, -1);
      mpfr_neg(pos, mid, MPFR_RNDN);
    }
  } else {
    // Right of the last pole: 0 < tau <= rho * sum z_j^2, because every root
    // lies above its own pole and the roots' sum exceeds the poles' sum by
    // exactly rho * sum z_j^2. Rounded upwards so that the bound stays one.
    mpfr_set_zero(neg, 1);
    mpfr_set_zero(pos, 1);
    for (int j = 0; j < n; ++j) mpfr_add(pos, pos, ws.zz[j], MPFR_RNDU);
    mpfr_mul_d(pos, pos, problem.rho, MPFR_RNDU);
    while (sign_of_f(ws, pos) < 0) mpfr_mul_2ui(pos, pos, 1, MPFR_RNDU);
  }
  const double start = coarse_offset(problem, ws.origin, zz_long, mpfr_get_d(pos, MPFR_RNDZ));
  return refine(ws, neg, pos, start);
}

}  // namespace

SecularReference::SecularReference(const SecularProblem& problem, long bits, unsigned threads)
    : SecularReference(problem, PooledWeights{}, bits, threads) {}

SecularReference::SecularReference(const SecularProblem& problem,
                                   const PooledWeights& pooled_weights, long bits, unsigned threads)
    : bits_(bits), problem_(problem) {
  const int n = static_cast<int>(problem.d.size());
  if (n < 1 || problem.z.size() < problem.d.size() || !(problem.rho > 0)) {
    throw std::invalid_argument("secular reference: bad problem");
  }
  origin_.assign(n, 0);
  origin_pole_.assign(n, 0.0);
  steps_.assign(n, 0);
  tau_.reset(new mpfr_t[n]);
  for (int i = 0; i < n; ++i) mpfr_init2(tau_[i], bits);

  const bool pooled = !pooled_weights.empty();
  if (pooled && pooled_weights.size() != problem.d.size()) {
    throw std::invalid_argument("secular reference: pooled weights of the wrong length");
  }
  std::vector<long double> zz_long(n);
  std::vector<__mpfr_struct> zz_storage(n);
  std::vector<mpfr_ptr> zz(n);
  for (int j = 0; j < n; ++j) {
    zz[j] = &zz_storage[j];
    if (!pooled) {
      zz_long[j] = static_cast<long double>(problem.z[j]) * problem.z[j];
      mpfr_init2(zz[j], 2 * 53 + 8);
      mpfr_set_d(zz[j], problem.z[j], MPFR_RNDN);
      mpfr_sqr(zz[j], zz[j], MPFR_RNDN);  // exact
      continue;
    }
    // A sum of squares of doubles far apart in scale is not exact at any
    // fixed precision, but at `bits` bits its relative error is far below
    // what any double answer can resolve.
    mpfr_init2(zz[j], bits);
    mpfr_set_zero(zz[j], 1);
    Mp square(2 * 53 + 8);
    zz_long[j] = 0;
    for (const double w : pooled_weights[j]) {
      zz_long[j] += static_cast<long double>(w) * w;
      mpfr_set_d(square, w, MPFR_RNDN);
      mpfr_sqr(square, square, MPFR_RNDN);  // exact
      mpfr_add(zz[j], zz[j], square, MPFR_RNDN);
    }
    if (mpfr_zero_p(zz[j])) throw std::invalid_argument("secular reference: a zero pooled weight");
  }

  if (threads == 0) threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
  threads = std::max(1u, std::min<unsigned>(threads, n));
  std::atomic<int> next_root{0};
  auto worker = [&] {
    RootWorkspace ws(problem, zz, bits);
    for (int i = next_root++; i < n; i = next_root++) {
      steps_[i] = solve_root(ws, zz_long, i);
      origin_[i] = ws.origin;
      origin_pole_[i] = problem.d[ws.origin];
      mpfr_set(tau_[i], ws.tau, MPFR_RNDN);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned w = 1; w < threads; ++w) pool.emplace_back(worker);
  worker();
  for (auto& thread : pool) thread.join();
  for (auto& value : zz_storage) mpfr_clear(&value);
  worst_steps_ = *std::max_element(steps_.begin(), steps_.end());
}

SecularReference::~SecularReference() {
  for (int i = 0; i < order(); ++i) mpfr_clear(tau_[i]);
}

long double SecularReference::error_of(int i, double lambda_hat) const {
  if (!std::isfinite(lambda_hat)) return std::numeric_limits<long double>::infinity();
  Mp e(bits_ + 64);
  mpfr_set_d(e, lambda_hat, MPFR_RNDN);
  mpfr_sub_d(e, e, origin_pole_[i], MPFR_RNDN);
  mpfr_sub(e, e, tau_[i], MPFR_RNDN);
  return std::abs(mpfr_get_ld(e, MPFR_RNDN));
}

double SecularReference::root(int i) const {
  Mp x(bits_ + 64);
  mpfr_set_d(x, origin_pole_[i], MPFR_RNDN);
  mpfr_add(x, x, tau_[i], MPFR_RNDN);
  return mpfr_get_d(x, MPFR_RNDN);
}

int SecularReference::compare(int i, double x) const {
  // (d_k - x) + tau_i: the difference of two doubles is exact at bits_ + 64
  // bits unless they lie some 260 binary orders apart, so the sign is that of
  // the root as the reference holds it.
  Mp e(bits_ + 64);
  mpfr_set_d(e, origin_pole_[i], MPFR_RNDN);
  mpfr_sub_d(e, e, x, MPFR_RNDN);
  mpfr_add(e, e, tau_[i], MPFR_RNDN);
  return mpfr_sgn(e.get()) > 0 ? 1 : (mpfr_sgn(e.get()) < 0 ? -1 : 0);
}

std::vector<double> SecularReference::eigenvector(int i) const {
  return eigenvector_over(i, problem_.d, problem_.z);
}

std::vector<double> SecularReference::eigenvector_over(int i, const std::vector<double>& d,
                                                       const std::vector<double>& z) const {
  const int n = static_cast<int>(d.size());
  std::vector<__mpfr_struct> v(n);
  Mp norm2(bits_ + 64);
  mpfr_set_zero(norm2, 1);
  for (int j = 0; j < n; ++j) {
    mpfr_init2(&v[j], bits_ + 64);
    mpfr_set_d(&v[j], d[j], MPFR_RNDN);
    mpfr_sub_d(&v[j], &v[j], origin_pole_[i], MPFR_RNDN);
    mpfr_sub(&v[j], &v[j], tau_[i], MPFR_RNDN);
    mpfr_d_div(&v[j], z[j], &v[j], MPFR_RNDN);
    mpfr_fma(norm2, &v[j], &v[j], norm2, MPFR_RNDN);
  }
  mpfr_sqrt(norm2, norm2, MPFR_RNDN);
  std::vector<double> q(n);
  for (int j = 0; j < n; ++j) {
    mpfr_div(&v[j], &v[j], norm2, MPFR_RNDN);
    q[j] = mpfr_get_d(&v[j], MPFR_RNDN);
    mpfr_clear(&v[j]);
  }
  return q;
}

}  // namespace sorvenat::reliability
