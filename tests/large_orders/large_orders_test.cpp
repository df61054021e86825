// Large orders through the module file and the stand-in host, run to the
// end: eigenvalues only at n = 100000 (with one output and with none) and
// with eigenvectors at n = 20000.
//
// The module may make no more than the two n-by-n arrays (workspace and
// eigenvector matrix) plus O(n): the sizes of every array it made are read
// from the host. Peak memory of the process (ru_maxrss, which also holds the
// test's own copy of Q) and the wall time are printed, not tested.
//
// The results are checked where the check costs O(n) or a few columns:
// eigenvalues finite and interlaced; the trace identity
// sum(lambda) - sum(d) = rho * sum(z.^2); for Q, the residuals of sampled
// normalised columns and the orthogonality of sampled pairs (10 n eps).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/loader.h"

namespace sorvenat::large {
namespace {

constexpr double kEps = 0x1p-53;

host::Module& module() {
  return host::module_kept_open(SORVENAT_MODULE_PATH);
}

struct Problem {
  std::vector<double> d, z;
  double rho;
};

// Poles j + u_j/2 (u uniform, so the gaps vary between 1/2 and 3/2), random
// signs and sizes of z scaled to just below unit length, rho = n/4: the
// update moves every root well into its interval.
Problem problem_of_order(int n, std::uint64_t seed) {
  std::uint64_t state = seed;
  auto uniform = [&state] {
    std::uint64_t x = (state += 0x9e3779b97f4a7c15ULL);
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return static_cast<double>((x ^ (x >> 31)) >> 11) * 0x1p-53;
  };
  Problem p;
  p.d.resize(n);
  p.z.resize(n);
  long double sum = 0;
  for (int j = 0; j < n; ++j) {
    p.d[j] = j + 0.5 * uniform();
    p.z[j] = (uniform() < 0.5 ? -1.0 : 1.0) * (0.1 + uniform());
    sum += static_cast<long double>(p.z[j]) * p.z[j];
  }
  const long double scale = (1.0L - 0x1p-50L) / std::sqrt(sum);
  for (double& v : p.z) v = static_cast<double>(v * scale);
  p.rho = n / 4.0;
  return p;
}

long peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

struct TimedCall {
  host::CallResult result;
  double seconds;
};

TimedCall run(int nlhs, const Problem& p) {
  const auto start = std::chrono::steady_clock::now();
  TimedCall r{module().call(nlhs, {host::ArrayValue::column(p.d), host::ArrayValue::column(p.z),
                                   host::ArrayValue::scalar(p.rho)}),
              0.0};
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const auto& fault : r.result.faults) ADD_FAILURE() << "host fault: " << fault;
  return r;
}

// Elements of every array the module made, and of the largest one.
std::int64_t elements_made(const host::CallResult& result, std::int64_t& largest) {
  std::int64_t total = 0;
  largest = 0;
  for (const auto& [rows, cols] : result.created_shapes) {
    const std::int64_t elements = static_cast<std::int64_t>(rows) * cols;
    total += elements;
    largest = std::max(largest, elements);
  }
  return total;
}

void expect_eigenvalues_sound(const Problem& p, const std::vector<double>& lambda) {
  const std::size_t n = p.d.size();
  ASSERT_EQ(lambda.size(), n);
  long double trace = 0, weight = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_TRUE(std::isfinite(lambda[i])) << i;
    ASSERT_LE(p.d[i], lambda[i]) << i;
    if (i + 1 < n) {
      ASSERT_LE(lambda[i], p.d[i + 1]) << i;
    }
    trace += static_cast<long double>(lambda[i]) - p.d[i];
    weight += static_cast<long double>(p.z[i]) * p.z[i];
  }
  // Each lambda_i carries an error of at most a few eps (max|d| + rho).
  const long double expected = p.rho * weight;
  const double scale = (p.d.back() + p.rho) * kEps;
  EXPECT_LE(std::abs(static_cast<double>(trace - expected)), 64.0 * n * scale);
}

// Column j of Q scaled to unit length, in long double.
std::vector<long double> unit_column(const std::vector<double>& q, std::size_t n, std::size_t j) {
  std::vector<long double> column(q.begin() + j * n, q.begin() + (j + 1) * n);
  long double sum = 0;
  for (long double v : column) sum += v * v;
  for (long double& v : column) v /= std::sqrt(sum);
  return column;
}

TEST(LargeOrders, EigenvaluesOnlyAtOneHundredThousand) {
  const int n = 100000;
  const Problem p = problem_of_order(n, 100000);
  const TimedCall r = run(1, p);
  ASSERT_FALSE(r.result.raised) << r.result.error_text();
  std::int64_t largest = 0;
  const std::int64_t made = elements_made(r.result, largest);
  std::printf(
      "[ large ] n %d, eigenvalues only: %.1f s, module arrays %lld elements (largest "
      "%lld), peak RSS %ld MB\n",
      n, r.seconds, static_cast<long long>(made), static_cast<long long>(largest), peak_rss_mb());
  // Copies of d, z, rho, lambda, a 1-by-1 Q and one n-vector of workspace.
  EXPECT_LE(made, 5LL * n + 2);
  expect_eigenvalues_sound(p, r.result.outputs[0]->real);

  // sorvenat(d, z, rho) at the prompt: the same call, the same bits, although
  // n is beyond the order that eigenvectors allow.
  const TimedCall none = run(0, p);
  ASSERT_FALSE(none.result.raised) << none.result.error_text();
  std::printf("[ large ] n %d, no output: %.1f s\n", n, none.seconds);
  EXPECT_EQ(none.result.created_shapes, r.result.created_shapes);
  ASSERT_TRUE(none.result.outputs[0]);
  ASSERT_EQ(none.result.outputs[0]->real.size(), static_cast<std::size_t>(n));
  EXPECT_EQ(0, std::memcmp(none.result.outputs[0]->real.data(), r.result.outputs[0]->real.data(),
                           n * sizeof(double)));
}

TEST(LargeOrders, EigenvectorsAtTwentyThousand) {
  const int n = 20000;
  const Problem p = problem_of_order(n, 20000);
  const TimedCall r = run(2, p);
  ASSERT_FALSE(r.result.raised) << r.result.error_text();
  std::int64_t largest = 0;
  const std::int64_t made = elements_made(r.result, largest);
  const std::int64_t square = static_cast<std::int64_t>(n) * n;
  std::printf(
      "[ large ] n %d, with eigenvectors: %.1f s, module arrays %lld elements = 2 n^2 + "
      "%lld, peak RSS %ld MB (2 n^2 doubles = %lld MB)\n",
      n, r.seconds, static_cast<long long>(made), static_cast<long long>(made - 2 * square),
      peak_rss_mb(), static_cast<long long>(2 * square * 8 / (1 << 20)));
  EXPECT_EQ(largest, square);
  EXPECT_LE(made, 2 * square + 4LL * n + 2);
  expect_eigenvalues_sound(p, r.result.outputs[0]->real);

  const std::vector<double>& q = r.result.outputs[1]->real;
  const std::vector<double>& lambda = r.result.outputs[0]->real;
  ASSERT_EQ(q.size(), static_cast<std::size_t>(square));
  const std::size_t columns[] = {0, 1, 2, 777, 9999, 10000, 15000, 19997, 19998, 19999};
  const double norm_a = lambda.back();
  const double unit = n * kEps;
  std::vector<std::vector<long double>> sampled;
  for (std::size_t j : columns) {
    sampled.push_back(unit_column(q, n, j));
    const std::vector<long double>& v = sampled.back();
    long double projection = 0;
    for (int i = 0; i < n; ++i) projection += p.z[i] * v[i];
    long double sum = 0;
    for (int i = 0; i < n; ++i) {
      const long double r_i = (static_cast<long double>(p.d[i]) - lambda[j]) * v[i] +
                              static_cast<long double>(p.rho) * projection * p.z[i];
      sum += r_i * r_i;
    }
    EXPECT_LE(static_cast<double>(std::sqrt(sum)) / norm_a, 10 * unit) << "residual, column " << j;
  }
  for (std::size_t a = 0; a < sampled.size(); ++a) {
    for (std::size_t b = a; b < sampled.size(); ++b) {
      long double dot = 0;
      for (int i = 0; i < n; ++i) dot += sampled[a][i] * sampled[b][i];
      const long double loss = std::abs(dot - (a == b ? 1.0L : 0.0L));
      EXPECT_LE(static_cast<double>(loss), 10 * unit) << columns[a] << " . " << columns[b];
    }
  }
}

}  // namespace
}  // namespace sorvenat::large
