#include "tests/reliability/decomposition_checks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace sorvenat::reliability {
namespace {

constexpr double kEps = 0x1p-53;

// The figures take squares of products of up to three doubles (rho z_i z_j
// times an entry of Q): an exponent range of a few thousand binary orders
// holds them all, which x87 extended and quad precision both give.
static_assert(std::numeric_limits<long double>::max_exponent >= 16384 &&
                  std::numeric_limits<long double>::digits >= 64,
              "the figures need a long double of extended range and precision");

bool all_finite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool interlaces(const std::vector<double>& d, const std::vector<double>& lambda) {
  const std::size_t n = d.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!(d[i] <= lambda[i])) return false;
    if (i + 1 < n && !(lambda[i] <= d[i + 1])) return false;
  }
  return true;
}

// Q with every column scaled to unit length, in long double. Each column is
// first divided by its largest magnitude, so that the sum of squares lies in
// [1, n] however huge or tiny the column came out. A column of zeros has no
// direction: it is left as it is and reported.
std::vector<long double> unit_columns(const std::vector<double>& q, std::size_t n,
                                      bool& zero_column) {
  std::vector<long double> qn(q.begin(), q.end());
  for (std::size_t j = 0; j < n; ++j) {
    long double* column = &qn[j * n];
    long double largest = 0;
    for (std::size_t i = 0; i < n; ++i) largest = std::max(largest, std::abs(column[i]));
    if (largest == 0) {
      zero_column = true;
      continue;
    }
    long double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      column[i] /= largest;
      sum += column[i] * column[i];
    }
    const long double scale = 1.0L / std::sqrt(sum);
    for (std::size_t i = 0; i < n; ++i) column[i] *= scale;
  }
  return qn;
}

// Dot products of column x with the four columns y[0..3], in one pass: each
// element of x is loaded once for four products.
void dot4(const long double* x, const long double* const* y, std::size_t n, long double* out) {
  long double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const long double xk = x[k];
    s0 += xk * y[0][k];
    s1 += xk * y[1][k];
    s2 += xk * y[2][k];
    s3 += xk * y[3][k];
  }
  out[0] = s0;
  out[1] = s1;
  out[2] = s2;
  out[3] = s3;
}

struct OrthogonalityLoss {
  double column_sum = 0;  // ||Qn'Qn - I||_1
  double entry = 0;       // max |(Qn'Qn - I)_ij|
};

// ||Qn'Qn - I||_1 (the largest column sum of |qn_i . qn_j - delta_ij|) and
// the largest entry. The O(n^3) products run in long double, so that their
// own rounding stays far below the eps-sized entries measured. Only i <= j is
// formed (the matrix is symmetric); for large n the columns are shared out
// over a few threads, each writing its own entries.
OrthogonalityLoss orthogonality_loss(const std::vector<long double>& qn, std::size_t n) {
  std::vector<double> loss(n * n, 0.0);  // |E_ij| at (i, j) for i <= j
  auto column = [&](std::size_t j) {
    const long double* y[4];
    long double out[4];
    for (std::size_t i = 0; i <= j; i += 4) {
      for (std::size_t m = 0; m < 4; ++m) y[m] = &qn[std::min(i + m, j) * n];
      dot4(&qn[j * n], y, n, out);
      for (std::size_t m = 0; m < 4 && i + m <= j; ++m) {
        loss[j * n + i + m] = static_cast<double>(std::abs(out[m] - (i + m == j ? 1.0L : 0.0L)));
      }
    }
  };
  // A thread is worth starting for some 64 columns or more.
  const std::size_t wanted = std::max<std::size_t>(1, n / 64);
  const std::size_t workers =
      std::min<std::size_t>({8, std::max(1u, std::thread::hardware_concurrency()), wanted});
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // Longest columns first, so that the threads finish together.
    for (std::size_t m = next++; m < n; m = next++) column(n - 1 - m);
  };
  std::vector<std::thread> pool;
  for (std::size_t w = 1; w < workers; ++w) pool.emplace_back(work);
  work();
  for (auto& thread : pool) thread.join();

  OrthogonalityLoss worst;
  for (std::size_t j = 0; j < n; ++j) {
    double sum = 0;
    for (std::size_t i = 0; i <= j; ++i) {
      sum += loss[j * n + i];
      worst.entry = std::max(worst.entry, loss[j * n + i]);
    }
    for (std::size_t i = j + 1; i < n; ++i) sum += loss[i * n + j];
    worst.column_sum = std::max(worst.column_sum, sum);
  }
  return worst;
}

// max_j ||A qn_j - lambda_j qn_j||_2, with A qn = d .* qn + rho * z (z' qn)
// formed in long double; (d_i - lambda_j) is taken first, so that the
// diagonal part does not cancel against the rank-one part needlessly.
long double largest_residual(const SecularProblem& problem, const std::vector<double>& lambda,
                             const std::vector<long double>& qn, std::size_t n) {
  long double worst = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const long double* column = &qn[j * n];
    long double projection = 0;
    for (std::size_t i = 0; i < n; ++i) projection += problem.z[i] * column[i];
    const long double weight = static_cast<long double>(problem.rho) * projection;
    long double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const long double shift =
          static_cast<long double>(problem.d[i]) - static_cast<long double>(lambda[j]);
      const long double r = shift * column[i] + weight * problem.z[i];
      sum += r * r;
    }
    worst = std::max(worst, std::sqrt(sum));
  }
  return worst;
}

}  // namespace

// eps * norm plus the spacing of the subnormals: every rounding may be off
// by eps relatively or, below the normal range, by up to half of 2^-1074
// absolutely, so that no double answer to data whose norm is subnormal can be
// better than that. At ordinary scales the second term is nothing.
long double rounding_unit(long double norm) {
  return kEps * norm + std::numeric_limits<double>::denorm_min();
}

long double data_norm(const SecularProblem& problem) {
  long double weight = 0;
  for (std::size_t j = 0; j < problem.d.size(); ++j) {
    weight += static_cast<long double>(problem.z[j]) * problem.z[j];
  }
  const long double poles = std::max(std::abs(problem.d.front()), std::abs(problem.d.back()));
  return poles + problem.rho * weight;
}

bool answer_representable(const SecularProblem& problem) {
  // In long double the squares of any doubles are exact or nearly so and
  // never overflow or underflow.
  long double norm2 = 0;
  for (std::size_t j = 0; j < problem.d.size(); ++j) {
    norm2 += static_cast<long double>(problem.z[j]) * problem.z[j];
  }
  if (!(data_norm(problem) <= std::numeric_limits<double>::max())) return false;
  const long double norm = std::sqrt(norm2);
  for (std::size_t j = 0; j < problem.d.size(); ++j) {
    if (std::abs(static_cast<long double>(problem.z[j])) / norm <
        std::numeric_limits<double>::denorm_min()) {
      return false;
    }
  }
  return true;
}

Figures measure(const SecularProblem& problem, const SecularReference& reference,
                const Decomposition& result, ResidualNorm norm) {
  Figures figures;
  const std::size_t n = problem.d.size();
  figures.finite = result.lambda.size() == n && all_finite(result.lambda) && all_finite(result.q);
  if (result.lambda.size() != n) return figures;
  figures.interlacing = interlaces(problem.d, result.lambda);

  const long double scale = data_norm(problem);
  for (std::size_t i = 0; i < n; ++i) {
    const double error = static_cast<double>(
        reference.error_of(static_cast<int>(i), result.lambda[i]) / rounding_unit(scale));
    if (n >= 3 && i == n - 1) {
      figures.largest_error = error;
    } else if (!(error <= figures.eigenvalue_error)) {
      figures.eigenvalue_error = error;
      figures.worst_root = static_cast<int>(i);
    }
  }

  if (result.q.size() == n * n && figures.finite) {
    const std::vector<long double> qn = unit_columns(result.q, n, figures.zero_column);
    const double unit = static_cast<double>(n) * kEps;
    const OrthogonalityLoss loss = orthogonality_loss(qn, n);
    figures.orthogonality = loss.column_sum / unit;
    figures.orthogonality_entry = loss.entry / unit;
    const long double norm_a =
        norm == ResidualNorm::kData
            ? scale
            : std::max(std::abs(static_cast<long double>(reference.root(0))),
                       std::abs(static_cast<long double>(reference.root(n - 1))));
    figures.residual = static_cast<double>(largest_residual(problem, result.lambda, qn, n) /
                                           (static_cast<long double>(n) * rounding_unit(norm_a)));
  }
  return figures;
}

void measure_orthonormal(const SecularProblem& data, const std::vector<double>& lambda,
                         const std::vector<double>& q, long double norm_a, Figures& figures) {
  const std::size_t n = data.d.size();
  figures.finite = figures.finite && all_finite(q);
  if (n == 0 || q.size() != n * n || lambda.size() != n || !figures.finite) return;
  const std::vector<long double> qn(q.begin(), q.end());
  const double unit = static_cast<double>(n) * kEps;
  const OrthogonalityLoss loss = orthogonality_loss(qn, n);
  figures.orthogonality = loss.column_sum / unit;
  figures.orthogonality_entry = loss.entry / unit;
  figures.residual = static_cast<double>(largest_residual(data, lambda, qn, n) /
                                         (static_cast<long double>(n) * rounding_unit(norm_a)));
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  // (Empty vectors may hold no storage: memcmp is not handed their null.)
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

Figures worst_of(const Figures& a, const Figures& b) {
  Figures w;
  w.finite = a.finite && b.finite;
  w.interlacing = a.interlacing && b.interlacing;
  w.zero_column = a.zero_column || b.zero_column;
  w.eigenvalue_error = std::max(a.eigenvalue_error, b.eigenvalue_error);
  w.worst_root = a.eigenvalue_error >= b.eigenvalue_error ? a.worst_root : b.worst_root;
  w.largest_error = std::max(a.largest_error, b.largest_error);
  w.orthogonality = std::max(a.orthogonality, b.orthogonality);
  w.orthogonality_entry = std::max(a.orthogonality_entry, b.orthogonality_entry);
  w.residual = std::max(a.residual, b.residual);
  return w;
}

}  // namespace sorvenat::reliability
