#include "tools/run/decomposition_check.h"

#include <Eigen/Core>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>

namespace sorvenat::run {
namespace {

using Matrix = Eigen::MatrixXd;
using Index = Eigen::Index;

constexpr double kEps = 0x1p-53;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The larger of the two, and NaN once either is NaN: a NaN figure has to
// fail the check rather than vanish in a maximum.
double larger_or_nan(double worst, double x) {
  return (x > worst || std::isnan(x)) ? x : worst;
}

double largest_magnitude(const double* x, std::size_t n) {
  double largest = 0.0;
  for (std::size_t k = 0; k < n; ++k) largest = larger_or_nan(largest, std::fabs(x[k]));
  return largest;
}

// ||x||_2 as m sqrt(sum (x_k / m)^2), m = max|x_k|: the sum lies in [1, n],
// so no square overflows for entries above 1e154 or underflows below 1e-154.
double euclidean_norm(const double* x, std::size_t n) {
  const double largest = largest_magnitude(x, n);
  if (!(largest > 0.0) || !std::isfinite(largest)) return largest;
  double sum = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    const double scaled = x[k] / largest;
    sum += scaled * scaled;
  }
  return largest * std::sqrt(sum);
}

// Column q scaled to unit length in qn, by way of q / max|q| (entries at
// most 1 in magnitude, so that the sum of squares stays in range); all NaN
// for a zero or non-finite column, which is no eigenvector.
void unit_column(const double* q, std::size_t n, double* qn) {
  const double largest = largest_magnitude(q, n);
  if (!(largest > 0.0) || !std::isfinite(largest)) {
    std::fill(qn, qn + n, kNaN);
    return;
  }
  double sum = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    qn[k] = q[k] / largest;
    sum += qn[k] * qn[k];
  }
  const double length = std::sqrt(sum);
  for (std::size_t k = 0; k < n; ++k) qn[k] /= length;
}

// A / 2^k, with 2^k the power of two just above the larger of max|d| and
// |rho| ||z||^2, for z(1:n) (the module reads no more of a longer z). Every
// entry and every residual is then at most of order n, so d_j - lambda_i and
// the products stay in range whatever the scale of the data, and the scaling
// is exact (but for parts below 2^-1022 ||A||, far under the rounding
// measured).
struct ScaledMatrix {
  std::vector<double> d;  // d / 2^k
  std::vector<double> z;  // z / max|z|
  double rho = 0.0;       // rho max|z|^2 / 2^k: rho z z' / 2^k = this * z z' for the z above
  double norm = 0.0;      // ||A|| / 2^k
  int exponent = 0;       // k
};

ScaledMatrix scaled_matrix(const std::vector<double>& d, const std::vector<double>& z, double rho) {
  ScaledMatrix a;
  const double d_max = largest_magnitude(d.data(), d.size());
  const double z_max = largest_magnitude(z.data(), d.size());
  if (!std::isfinite(d_max) || !std::isfinite(z_max) || !std::isfinite(rho)) {
    a.norm = kNaN;
    return a;
  }
  double z_sum = 0.0;  // ||z / max|z|||^2, in [1, n]
  for (std::size_t j = 0; j < d.size(); ++j) {
    a.z.push_back(z_max > 0.0 ? z[j] / z_max : 0.0);
    z_sum += a.z.back() * a.z.back();
  }
  // rho max|z|^2 as the mantissas' product times 2^(e_rho + 2 e_z): neither
  // rho max|z| nor max|z|^2 is formed, either of which can leave the range.
  int d_exponent = 0, rho_exponent = 0, z_exponent = 0;
  std::frexp(d_max, &d_exponent);
  const double rho_mantissa = std::frexp(rho, &rho_exponent);
  const double z_mantissa = std::frexp(z_max, &z_exponent);
  const double update_mantissa = rho_mantissa * z_mantissa * z_mantissa;
  const int update_exponent = rho_exponent + 2 * z_exponent;
  if (d_max > 0.0) a.exponent = d_exponent;
  if (update_mantissa != 0.0 && (d_max == 0.0 || update_exponent > a.exponent))
    a.exponent = update_exponent;

  for (const double dj : d) a.d.push_back(std::ldexp(dj, -a.exponent));
  a.rho = std::ldexp(update_mantissa, update_exponent - a.exponent);
  a.norm = largest_magnitude(a.d.data(), a.d.size()) + std::fabs(a.rho) * z_sum;
  return a;
}

// ||A qn - lambda qn|| / ||A|| with A qn = d .* qn + rho z (z' qn), in the
// scaled matrix. d_j - lambda is formed first, so that the diagonal part
// does not cancel against lambda qn_j. An exact residual counts as 0 also
// for A = 0 (d = 0 and rho z = 0, a valid problem of sorvenat_eig). r is
// scratch of length n.
double column_residual(const ScaledMatrix& a, double lambda, const double* qn,
                       std::vector<double>& r) {
  const std::size_t n = a.d.size();
  const double shift = std::ldexp(lambda, -a.exponent);
  double projection = 0.0;
  for (std::size_t j = 0; j < n; ++j) projection += a.z[j] * qn[j];
  const double weight = a.rho * projection;
  for (std::size_t j = 0; j < n; ++j) r[j] = (a.d[j] - shift) * qn[j] + weight * a.z[j];
  const double residual = euclidean_norm(r.data(), n);
  return residual == 0.0 ? 0.0 : residual / a.norm;
}

// The columns the orthogonality is measured on, ascending: all of them up
// to options.all_columns_up_to; above, the first two, the last two (the
// largest root has its own iteration) and seeded random others.
std::vector<std::size_t> orthogonality_columns(std::size_t n, const CheckOptions& options) {
  std::vector<std::size_t> columns;
  if (n <= options.all_columns_up_to || options.sampled_columns >= n) {
    for (std::size_t j = 0; j < n; ++j) columns.push_back(j);
    return columns;
  }
  std::vector<bool> chosen(n, false);
  std::size_t count = 0;
  auto choose = [&](std::size_t j) {
    if (count < options.sampled_columns && !chosen[j]) {
      chosen[j] = true;
      ++count;
    }
  };
  for (const std::size_t j : {std::size_t{0}, std::size_t{1}, n - 2, n - 1}) choose(j);
  std::uint64_t state = options.seed;
  while (count < options.sampled_columns) {
    // splitmix64: a fixed, platform-independent sequence for a given seed.
    std::uint64_t x = (state += 0x9e3779b97f4a7c15ULL);
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    choose(static_cast<std::size_t>((x ^ (x >> 31)) % n));
  }
  for (std::size_t j = 0; j < n; ++j) {
    if (chosen[j]) columns.push_back(j);
  }
  return columns;
}

// Reports a phase's progress at most once per percent, one caller at a time.
class ProgressGate {
 public:
  ProgressGate(const CheckProgress& progress, const char* phase, std::size_t total)
      : progress_(progress), phase_(phase), total_(total) {}
  void done(std::size_t count) {
    if (!progress_) return;
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t percent = 100 * count / total_;
    if (percent == last_percent_) return;
    last_percent_ = percent;
    progress_(phase_, static_cast<double>(count) / static_cast<double>(total_));
  }

 private:
  const CheckProgress& progress_;
  const char* phase_;
  std::size_t total_;
  std::size_t last_percent_ = static_cast<std::size_t>(-1);
  std::mutex mutex_;
};

// max over i <= j of |u_i' u_j - delta_ij| for the columns u as they are
// (as_given) and, when their lengths are given, for the unit columns
// u_i / lengths_i (of_unit): the Gram matrix U'U in blocks of columns (one
// blocked product each), shared out over a few threads, the longest blocks
// first so that the threads end together.
struct GramDeviation {
  double as_given = 0.0;
  double of_unit = 0.0;
};

GramDeviation largest_gram_deviation(const Matrix& u, const std::vector<double>& lengths,
                                     const CheckProgress& progress) {
  constexpr Index kBlock = 64;
  const Index m = u.cols();
  const Index blocks = (m + kBlock - 1) / kBlock;
  ProgressGate gate(progress, "checking orthogonality", static_cast<std::size_t>(blocks));
  const unsigned workers = static_cast<unsigned>(std::min<Index>(
      std::max(1u, std::min(8u, std::thread::hardware_concurrency())), std::max<Index>(blocks, 1)));
  std::vector<GramDeviation> worst(workers);
  std::atomic<Index> next{0};
  std::atomic<std::size_t> finished{0};
  auto work = [&](unsigned w) {
    for (Index b = next++; b < blocks; b = next++) {
      const Index first = (blocks - 1 - b) * kBlock;
      const Index width = std::min(kBlock, m - first);
      const Matrix gram = u.leftCols(first + width).transpose() * u.middleCols(first, width);
      for (Index c = 0; c < width; ++c) {
        for (Index r = 0; r <= first + c; ++r) {
          const double delta = r == first + c ? 1.0 : 0.0;
          worst[w].as_given = larger_or_nan(worst[w].as_given, std::fabs(gram(r, c) - delta));
          if (lengths.empty()) continue;
          // Divided one length at a time: the product of two lengths can
          // leave the range where the quotients do not.
          const double unit_dot = gram(r, c) / lengths[static_cast<std::size_t>(r)] /
                                  lengths[static_cast<std::size_t>(first + c)];
          worst[w].of_unit = larger_or_nan(worst[w].of_unit, std::fabs(unit_dot - delta));
        }
      }
      gate.done(++finished);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned w = 1; w < workers; ++w) pool.emplace_back(work, w);
  work(0);
  for (std::thread& thread : pool) thread.join();
  GramDeviation largest;
  for (const GramDeviation& x : worst) {
    largest.as_given = larger_or_nan(largest.as_given, x.as_given);
    largest.of_unit = larger_or_nan(largest.of_unit, x.of_unit);
  }
  if (lengths.empty()) largest.of_unit = largest.as_given;
  return largest;
}

bool is_ascending(const std::vector<double>& lambda) {
  // Not std::is_sorted: a NaN must make the order fail, not pass.
  for (std::size_t i = 1; i < lambda.size(); ++i) {
    if (!(lambda[i - 1] <= lambda[i])) return false;
  }
  return true;
}

// A / 2^k for the arrowhead, 2^k the power of two just above its largest
// entry: exact, and every residual then of order m at most (as for
// ScaledMatrix).
struct ScaledArrowhead {
  std::vector<double> d, z;  // d / 2^k, z / 2^k
  double alpha = 0.0;        // alpha / 2^k
  double norm = 0.0;         // (max(max|d|, |alpha|) + ||z||) / 2^k
  int exponent = 0;          // k
};

ScaledArrowhead scaled_arrowhead(const std::vector<double>& d, const std::vector<double>& z,
                                 double alpha) {
  ScaledArrowhead a;
  const double d_max = std::max(largest_magnitude(d.data(), d.size()), std::fabs(alpha));
  const double z_max = largest_magnitude(z.data(), d.size());
  if (!std::isfinite(d_max) || !std::isfinite(z_max)) {
    a.norm = kNaN;
    return a;
  }
  std::frexp(std::max(d_max, z_max), &a.exponent);
  for (std::size_t j = 0; j < d.size(); ++j) {
    a.d.push_back(std::ldexp(d[j], -a.exponent));
    a.z.push_back(std::ldexp(z[j], -a.exponent));
  }
  a.alpha = std::ldexp(alpha, -a.exponent);
  a.norm = std::ldexp(d_max, -a.exponent) + euclidean_norm(a.z.data(), a.z.size());
  return a;
}

// ||A qn - lambda qn|| / ||A|| for the arrowhead, each diagonal entry
// minus lambda formed first (as in column_residual). r is scratch of
// length m = n + 1.
double arrowhead_residual(const ScaledArrowhead& a, double lambda, const double* qn,
                          std::vector<double>& r) {
  const std::size_t n = a.d.size();
  const double shift = std::ldexp(lambda, -a.exponent);
  double last = (a.alpha - shift) * qn[n];
  for (std::size_t j = 0; j < n; ++j) {
    r[j] = (a.d[j] - shift) * qn[j] + a.z[j] * qn[n];
    last += a.z[j] * qn[j];
  }
  r[n] = last;
  const double residual = euclidean_norm(r.data(), n + 1);
  return residual == 0.0 ? 0.0 : residual / a.norm;
}

// The check of order 0: nothing to measure.
DecompositionCheck empty_check(const CheckOptions& options) {
  DecompositionCheck check;
  check.limit = options.unit_columns ? kUnitColumnsLimit : kCheckLimit;
  if (options.unit_columns) {
    check.orthonormality = 0.0;
    check.ascending = true;
  }
  check.passed = true;
  return check;
}

// The check of outputs of the wrong sizes: failed.
DecompositionCheck malformed_check(const CheckOptions& options) {
  DecompositionCheck check;
  check.limit = options.unit_columns ? kUnitColumnsLimit : kCheckLimit;
  check.residual = check.orthogonality = kNaN;
  if (options.unit_columns) check.orthonormality = kNaN;
  return check;
}

// The figures of lambda (n) and q (n-by-n) for a matrix scaled by 2^-exponent
// to the norm `norm`, column_residual(lambda_i, qn, r) the residual of unit
// column qn with scratch r of length n.
template <class ColumnResidual>
DecompositionCheck check_columns(std::size_t n, double norm, int exponent,
                                 const std::vector<double>& lambda, const std::vector<double>& q,
                                 const CheckOptions& options, const CheckProgress& progress,
                                 const ColumnResidual& column_residual) {
  DecompositionCheck check;
  check.limit = options.unit_columns ? kUnitColumnsLimit : kCheckLimit;
  check.norm_a = std::ldexp(norm, exponent);
  const std::vector<std::size_t> columns = orthogonality_columns(n, options);
  // The sample holds unit columns, or with unit_columns the columns as
  // returned (their lengths beside them), so that one Gram matrix gives both
  // the orthogonality and the orthonormality.
  Matrix measured(static_cast<Index>(n), static_cast<Index>(columns.size()));
  std::vector<double> lengths;
  std::vector<double> scratch(n), r(n);
  double residual = 0.0;
  ProgressGate residual_gate(progress, "checking residuals", n);
  for (std::size_t i = 0, next = 0; i < n; ++i) {
    const double* column = &q[i * n];
    const bool sampled = next < columns.size() && columns[next] == i;
    double* sample = sampled ? measured.col(static_cast<Index>(next++)).data() : nullptr;
    // Columns of the sample are normalised straight into it when the check
    // measures unit columns alone.
    double* qn = sample != nullptr && !options.unit_columns ? sample : scratch.data();
    unit_column(column, n, qn);
    if (sample != nullptr && options.unit_columns) {
      std::copy(column, column + n, sample);
      lengths.push_back(euclidean_norm(column, n));
    }
    residual = larger_or_nan(residual, column_residual(lambda[i], qn, r));
    residual_gate.done(i + 1);
  }

  const GramDeviation gram = largest_gram_deviation(measured, lengths, progress);

  const double unit = static_cast<double>(n) * kEps;
  // The residual in units of n u(||A||), u(x) = eps x + 2^-1074, as every
  // decomposition figure of the project: where ||A|| nears the subnormal
  // range no answer in doubles can be closer than their spacing 2^-1074
  // (the eigenvalues of a matrix below it round to 0), and at ordinary
  // scales u(x) is eps x. floor_ratio = 2^-1074 / (eps ||A||), formed from
  // the scaled norm so that it neither underflows nor overflows needlessly.
  const double floor_ratio = norm > 0.0 ? std::ldexp(1.0, -1074 + 53 - exponent) / norm : 0.0;
  check.residual = residual / (unit * (1.0 + floor_ratio));
  check.orthogonality = gram.of_unit / unit;
  check.orthogonality_columns = columns.size();
  if (columns.size() < n) check.sample_seed = options.seed;
  check.passed = check.residual <= check.limit && check.orthogonality <= check.limit;
  if (options.unit_columns) {
    check.orthonormality = gram.as_given / unit;
    check.ascending = is_ascending(lambda);
    check.passed = check.passed && *check.orthonormality <= check.limit && *check.ascending;
  }
  return check;
  return check;
}

}  // namespace

DecompositionCheck check_decomposition(const std::vector<double>& d, const std::vector<double>& z,
                                       double rho, const std::vector<double>& lambda,
                                       const std::vector<double>& q, const CheckOptions& options,
                                       const CheckProgress& progress) {
  const std::size_t n = d.size();
  if (n == 0) return empty_check(options);
  if (z.size() < n || lambda.size() != n || q.size() != n * n) return malformed_check(options);
  const ScaledMatrix a = scaled_matrix(d, z, rho);
  return check_columns(n, a.norm, a.exponent, lambda, q, options, progress,
                       [&a](double lambda_i, const double* qn, std::vector<double>& r) {
                         return column_residual(a, lambda_i, qn, r);
                       });
}

DecompositionCheck check_arrowhead_decomposition(const std::vector<double>& d,
                                                 const std::vector<double>& z, double alpha,
                                                 const std::vector<double>& lambda,
                                                 const std::vector<double>& q,
                                                 const CheckOptions& options,
                                                 const CheckProgress& progress) {
  const std::size_t m = d.size() + 1;
  if (z.size() < d.size() || lambda.size() != m || q.size() != m * m) {
    return malformed_check(options);
  }
  const ScaledArrowhead a = scaled_arrowhead(d, z, alpha);
  return check_columns(m, a.norm, a.exponent, lambda, q, options, progress,
                       [&a](double lambda_i, const double* qn, std::vector<double>& r) {
                         return arrowhead_residual(a, lambda_i, qn, r);
                       });
}

}  // namespace sorvenat::run
