#include "accurate/accurate_eig.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "accurate/accurate_roots.h"
#include "accurate/accurate_vectors.h"
#include "accurate/double_double.h"
#include "accurate/pole_runs.h"
#include "driver/execution_plan.h"
#include "driver/origin_assembly.h"
#include "driver/parallel_for.h"
#include "guard/power_of_two.h"
#include "guard/rank_one_scaling.h"
#include "guard/residual_check.h"

namespace sorvenat::accurate {
namespace {

// The data times powers of two: d and rho by 2^a (every eigenvalue by 2^a),
// z by 2^b and rho by 2^-2b (the same matrix). a brings the size of A, b the
// largest weight, near 1, far from the ends of the range where the
// double-double parts lose their bits. A factor that would round some value
// (one falling below the normal range) is not taken.
// The smallest distance from a root to its nearest pole (or 0) that keeps
// 53 bits of its offset and of the double-double parts formed from it, A
// being of size about 1: 2^-969 = 2^53 times the smallest normal double.
constexpr double kSmallestOffset = 0x1p-969;
constexpr double kSmallestNormal = 0x1p-1022;

struct ExactScaling {
  int a = 0;
  int b = 0;
};

bool exact_times(const double* x, index_t n, int e) {
  for (index_t j = 0; j < n; ++j) {
    if (guard::times_power_of_two(guard::times_power_of_two(x[j], e), -e) != x[j]) return false;
  }
  return true;
}

ExactScaling exact_scaling(index_t n, const double* d, const double* z, double rho) {
  double d_size = 0.0;
  double z_size = 0.0;
  for (index_t j = 0; j < n; ++j) {
    d_size = std::max(d_size, std::fabs(d[j]));
    z_size = std::max(z_size, std::fabs(z[j]));
  }
  const double z_norm = guard::scaled_norm(n, z);
  const double size = std::max(d_size, (rho * z_norm) * z_norm);
  // (A size of 0, d = 0 with a rank-one term below the range, is left as it
  // is; z is not all zero.)
  ExactScaling s{size > 0.0 ? -guard::exponent_of(size) : 0, -guard::exponent_of(z_size)};
  if (!exact_times(d, n, s.a)) s.a = 0;
  if (!exact_times(z, n, s.b)) s.b = 0;
  if (!exact_times(&rho, 1, s.a - 2 * s.b)) s = {};
  return s;
}

using Run = PoleRun;

// The eigenpair of a tiny run (its weights w, ||w|| below 2^-511 of the
// largest weight): with g = f(p) the secular function of the other poles
// at the run's pole p, the root lies t = ||w||^2 / g from p, below what
// doubles resolve (the eigenvalue is p to the last bit), and to first order
// in t the unit vector is w/||w|| on the run's rows and
// -(z_j / (d_j - p)) (||w|| / g) on row j outside it, entries that doubles
// hold though their squares vanish.
struct TinyRoot {
  double norm = 0.0;  // ||w||
  // ||w|| / g = ratio * 2^ratio_exponent, kept so because it often falls
  // below the range where the entries it multiplies do not.
  double ratio = 0.0;
  int ratio_exponent = 0;
};

// The limit above, or false where it does not hold to eps: t must lie
// below 2^-60 of the distance to the next poles and of the change of g
// over t, and be lost in the rounding of p; the poles around must lie
// 2^-1000 apart or more (no quotient overflows).
bool tiny_root(const AccurateSecular& secular, const std::vector<double>& d,
               const std::vector<double>& z, const Run& run, int scale_exponent, TinyRoot& root) {
  const double p = d[static_cast<std::size_t>(run.first)];
  root.norm = guard::scaled_norm(run.count, z.data() + run.first);
  const SecularPoint g = secular_at(secular, p);
  if (!(std::isfinite(g.f) && g.f != 0.0 && std::isfinite(g.slope))) return false;
  const int norm_exponent = guard::exponent_of(root.norm);
  const int g_exponent = guard::exponent_of(g.f);
  root.ratio = guard::times_power_of_two(root.norm, -norm_exponent) /
               guard::times_power_of_two(g.f, -g_exponent);
  root.ratio_exponent = norm_exponent - g_exponent;
  // t < 2^offset_exponent.
  const int offset_exponent = 2 * guard::exponent_of(root.norm) + 2 - guard::exponent_of(g.f);
  double gap = std::numeric_limits<double>::infinity();
  if (run.first > 0) gap = p - d[static_cast<std::size_t>(run.first) - 1];
  const std::size_t after = static_cast<std::size_t>(run.first + run.count);
  if (after < d.size()) gap = std::min(gap, d[after] - p);
  if (!(gap >= 0x1p-1000)) return false;
  if (std::isfinite(gap) && offset_exponent > guard::exponent_of(gap) - 60) return false;
  if (g.slope > 0.0 &&
      offset_exponent + guard::exponent_of(g.slope) + 1 - guard::exponent_of(g.f) > -60) {
    return false;
  }
  const bool lost_beside_p = p != 0.0 && offset_exponent <= guard::exponent_of(p) - 60;
  return lost_beside_p || offset_exponent - scale_exponent <= -1076;
}

void tiny_root_vector(const std::vector<double>& d, const std::vector<double>& z, const Run& run,
                      const TinyRoot& root, double* column) {
  const double p = d[static_cast<std::size_t>(run.first)];
  for (std::size_t j = 0; j < d.size(); ++j) {
    const auto r = static_cast<index_t>(j);
    const bool in_run = r >= run.first && r < run.first + run.count;
    column[j] =
        in_run ? z[j] / root.norm
               : guard::times_power_of_two(-(z[j] / (d[j] - p)) * root.ratio, root.ratio_exponent);
  }
}

// One column of the result: a root, or a pole's eigenvector from its run.
struct Column {
  double value;   // the eigenvalue as returned
  index_t root;   // index into the roots, or -1
  index_t run;    // index into the runs when a pole
  index_t basis;  // the basis vector of the run
};

// Starts for the roots from the normwise solver: base pole and offset per
// root. The solver is given the same poles with z at unit length, and only
// where its preconditions hold with room (n >= 3, gaps and weights far from
// underflow); the roots' brackets do not depend on the starts.
void normwise_starts(const CallContext& context, const AccurateSecular& s,
                     std::vector<double>& base, std::vector<double>& offset) {
  const auto m = static_cast<index_t>(s.pole.size());
  base.assign(s.pole.begin(), s.pole.end());
  offset.assign(s.pole.size(), std::numeric_limits<double>::quiet_NaN());
  if (m < 3) return;
  double total = 0.0;
  for (const double w : s.weight_hi) total += w;
  const double size =
      std::max(std::max(std::fabs(s.pole.front()), std::fabs(s.pole.back())), s.rho * total);
  for (index_t j = 0; j < m; ++j) {
    const auto k = static_cast<std::size_t>(j);
    if (!(s.weight_hi[k] / total >= 0x1p-1000)) return;
    if (j + 1 < m && !(s.pole[k + 1] - s.pole[k] >= 0x1p-500 * size)) return;
  }
  std::vector<double> unit(s.pole.size());
  for (std::size_t j = 0; j < unit.size(); ++j) unit[j] = std::sqrt(s.weight_hi[j] / total);
  std::vector<double> lambda(s.pole.size()), work(s.pole.size());
  std::vector<RootOrigin> origins(s.pole.size());
  roots_with_origins(plan_for(context, m), m, s.pole.data(), unit.data(), s.rho * total,
                     lambda.data(), work.data(), origins.data());
  for (index_t i = 0; i < m; ++i) {
    const RootOrigin& o = origins[static_cast<std::size_t>(i)];
    if (o.k != i && o.k != i + 1) continue;
    base[static_cast<std::size_t>(i)] = s.pole[static_cast<std::size_t>(o.k)];
    offset[static_cast<std::size_t>(i)] = o.tau;
  }
}

// The single root of one pole, p + rho w, as pole and offset (for its
// vector) and as its value: rho w to 2^-106, and the sum rounded once, so
// that a root p + rho w near 0 keeps its digits.
AccurateRoot single_root(const AccurateSecular& s) {
  const double shift = rounded(DoubleDouble{s.weight_hi[0], s.weight_lo[0]} * s.rho);
  return {s.pole[0], shift, std::fabs(shift), false};
}

double single_root_value(const AccurateSecular& s) {
  return rounded(DoubleDouble{s.weight_hi[0], s.weight_lo[0]} * s.rho + s.pole[0]);
}

// Whether a root's column comes before a pole's: by their values, and where
// these are equal (a root that rounds onto a pole), by where the root lies,
// (o - p) + tau, against the pole or a tiny run's root (p + ||w||^2 / g).
bool root_below(const Column& root_column, const Column& pole_column,
                const std::vector<AccurateRoot>& roots, const std::vector<Run>& runs,
                const std::vector<TinyRoot>& tiny_roots, const std::vector<double>& d) {
  if (root_column.value != pole_column.value) return root_column.value < pole_column.value;
  const AccurateRoot& root = roots[static_cast<std::size_t>(root_column.root)];
  const Run& run = runs[static_cast<std::size_t>(pole_column.run)];
  const double p = d[static_cast<std::size_t>(run.first)];
  const double above_pole = (root.origin - p) + root.tau;
  if (!(run.tiny && pole_column.basis == run.count - 1)) return above_pole < 0.0;
  const TinyRoot& tiny = tiny_roots[static_cast<std::size_t>(pole_column.run)];
  const double offset = guard::times_power_of_two(
      tiny.ratio * guard::times_power_of_two(tiny.norm, -guard::exponent_of(tiny.norm)),
      tiny.ratio_exponent + guard::exponent_of(tiny.norm));
  return above_pole < offset;
}

// The problem as the roots' vectors are formed and checked (scaled).
struct RootVectors {
  index_t n;
  const double* d;
  const double* z;
  double rho;
  double scale;  // entry_scale
};

// Every root's vector checked by its residual against the matrix as scaled,
// as the normwise path checks its own: a root that is wrong (a case the
// iteration could not resolve) fails it, and the normwise path takes the
// problem instead. With q, the vectors are formed in their columns of q;
// without, in a scratch column per thread, so that the eigenvalues are the
// same bits with and without vectors.
bool roots_sound(const RootVectors& p, const std::vector<AccurateRoot>& roots, int threads,
                 double* q, const std::vector<Column>& columns) {
  double norm_a = std::max(std::fabs(p.d[0]), std::fabs(p.d[p.n - 1]));
  for (const AccurateRoot& root : roots)
    norm_a = std::max(norm_a, std::fabs(root.origin + root.tau));
  std::vector<index_t> column_of(roots.size());
  for (index_t j = 0; j < p.n; ++j) {
    const Column& c = columns[static_cast<std::size_t>(j)];
    if (c.root >= 0) column_of[static_cast<std::size_t>(c.root)] = j;
  }
  const auto m = static_cast<index_t>(roots.size());
  std::atomic<index_t> next{0};
  std::atomic<bool> sound{true};
  parallel_for(threads, [&](int) {
    std::vector<double> scratch(q == nullptr ? static_cast<std::size_t>(p.n) : 0);
    for (index_t i = next.fetch_add(1); i < m && sound.load(std::memory_order_relaxed);
         i = next.fetch_add(1)) {
      const AccurateRoot& root = roots[static_cast<std::size_t>(i)];
      double* out =
          q == nullptr
              ? scratch.data()
              : q + static_cast<std::ptrdiff_t>(column_of[static_cast<std::size_t>(i)]) * p.n;
      accurate_root_vector(p.n, p.d, p.z, root, p.scale, out);
      if (!guard::column_residual_within_bound(p.n, p.d, p.z, p.rho, root.origin + root.tau, out,
                                               norm_a)) {
        sound.store(false, std::memory_order_relaxed);
      }
    }
  });
  return sound.load();
}

}  // namespace

bool accurate_sorted_eig(const CallContext& context, index_t n, const double* ds, const double* zs,
                         double rho, double* lambda, double* q) {
  const ExactScaling scaling = exact_scaling(n, ds, zs, rho);
  std::vector<double> d(static_cast<std::size_t>(n)), z(static_cast<std::size_t>(n));
  for (index_t r = 0; r < n; ++r) {
    d[static_cast<std::size_t>(r)] = guard::times_power_of_two(ds[r], scaling.a);
    z[static_cast<std::size_t>(r)] = guard::times_power_of_two(zs[r], scaling.b);
  }

  // Runs of equal poles; each weighted run is one pole of the secular
  // equation with the exact squares of its weights summed.
  AccurateSecular secular;
  secular.rho = guard::times_power_of_two(rho, scaling.a - 2 * scaling.b);
  // A sum of squares below the normal range has lost bits: such a run
  // keeps no pole, and its root is the limit of tiny_root.
  const std::vector<Run> runs = pooled_runs(n, d.data(), z.data(), kSmallestNormal, secular);
  complete_secular(secular);
  const auto m = static_cast<index_t>(secular.pole.size());
  std::vector<TinyRoot> tiny_roots(runs.size());
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (runs[k].tiny && !tiny_root(secular, d, z, runs[k], scaling.a, tiny_roots[k])) return false;
  }

  // The roots, each on its own.
  std::vector<AccurateRoot> roots(static_cast<std::size_t>(m));
  const int threads = plan_for(context, std::max<index_t>(m, 1)).threads;
  if (m == 1) {
    roots[0] = single_root(secular);
  } else if (m > 1) {
    std::vector<double> base, offset;
    normwise_starts(context, secular, base, offset);
    std::atomic<index_t> next{0};
    parallel_for(threads, [&](int) {
      for (index_t i = next.fetch_add(1); i < m; i = next.fetch_add(1)) {
        const auto k = static_cast<std::size_t>(i);
        roots[k] = accurate_root(secular, i, base[k], offset[k]);
      }
    });
  }

  // A root closer to its pole (or to 0) than 2^-969, in units where A is of
  // size about 1, has an offset whose low bits the doubles cannot hold (nor
  // the double-double parts of its terms): the data ask for more than
  // relative accuracy in doubles can give, and the normwise path takes over.
  for (const AccurateRoot& root : roots) {
    if (!(std::isfinite(root.tau) && root.nearest >= kSmallestOffset)) return false;
  }

  // Roots and poles merged in ascending order, the roots' values scaled
  // back (exact but where they fall below the normal range).
  std::vector<Column> roots_first;
  roots_first.reserve(static_cast<std::size_t>(m));
  for (index_t i = 0; i < m; ++i) {
    const AccurateRoot& root = roots[static_cast<std::size_t>(i)];
    const double value = m == 1 ? single_root_value(secular) : root.origin + root.tau;
    roots_first.push_back({guard::times_power_of_two(value, -scaling.a), i, -1, 0});
  }
  std::vector<Column> poles;
  for (index_t k = 0; k < static_cast<index_t>(runs.size()); ++k) {
    const Run& run = runs[static_cast<std::size_t>(k)];
    const index_t copies = run.weighted || run.tiny ? run.count - 1 : run.count;
    for (index_t c = 0; c < copies; ++c) poles.push_back({ds[run.first], -1, k, c});
    if (run.tiny) poles.push_back({ds[run.first], -1, k, run.count - 1});
  }
  std::vector<Column> columns(static_cast<std::size_t>(n));
  std::size_t next_root = 0;
  std::size_t next_pole = 0;
  for (Column& column : columns) {
    const bool root_first =
        next_root < roots_first.size() &&
        (next_pole == poles.size() ||
         root_below(roots_first[next_root], poles[next_pole], roots, runs, tiny_roots, d));
    column = root_first ? roots_first[next_root++] : poles[next_pole++];
  }

  // The roots' vectors have their entries z_r / (d_r - lambda) in every
  // row, the tiny runs' rows too (a zero weight gives a zero entry).
  const double scale = entry_scale(n, z.data());
  const RootVectors vectors{n, d.data(), z.data(), secular.rho, scale};
  if (!roots_sound(vectors, roots, threads, q, columns)) return false;
  for (index_t j = 0; j < n; ++j) lambda[j] = columns[static_cast<std::size_t>(j)].value;
  if (q == nullptr) return true;

  std::atomic<index_t> next{0};
  parallel_for(threads, [&](int) {
    for (index_t j = next.fetch_add(1); j < n; j = next.fetch_add(1)) {
      const Column& c = columns[static_cast<std::size_t>(j)];
      double* out = q + static_cast<std::ptrdiff_t>(j) * n;
      if (c.root >= 0) continue;  // formed and checked by roots_sound
      const Run& run = runs[static_cast<std::size_t>(c.run)];
      if (run.tiny && c.basis == run.count - 1) {
        tiny_root_vector(d, z, run, tiny_roots[static_cast<std::size_t>(c.run)], out);
        continue;
      }
      std::fill(out, out + n, 0.0);
      if (run.weighted || run.tiny) {
        run_basis_vector(run.count, z.data() + run.first, c.basis, out + run.first);
      } else {
        out[run.first + c.basis] = 1.0;
      }
    }
  });
  return true;
}

}  // namespace sorvenat::accurate
