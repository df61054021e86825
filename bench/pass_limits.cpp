// The limit of a pass is the divider's throughput: every term of the
// evaluation and midpoint passes costs one vector division, and the sums
// that follow it are short chains that, kept in registers, fit in the
// divider's interval. The limit kernel has the pass's shape (a broadcast
// weight and a vector of lane distances per pole, one division) but sums
// its quotients into four independent accumulators, so that nothing but the
// divider can bind it.
#include "bench/pass_limits.h"

#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "solver/types.h"

namespace sorvenat::bench {
namespace {

volatile double sink;

__attribute__((target("sse2"))) double divider_sse2(int n, const double* z, const double* lanes) {
  __m128d a0 = _mm_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    a0 = _mm_add_pd(a0, _mm_div_pd(_mm_set1_pd(z[j]), _mm_loadu_pd(lanes + 2 * j)));
    a1 = _mm_add_pd(a1, _mm_div_pd(_mm_set1_pd(z[j + 1]), _mm_loadu_pd(lanes + 2 * j + 2)));
    a2 = _mm_add_pd(a2, _mm_div_pd(_mm_set1_pd(z[j + 2]), _mm_loadu_pd(lanes + 2 * j + 4)));
    a3 = _mm_add_pd(a3, _mm_div_pd(_mm_set1_pd(z[j + 3]), _mm_loadu_pd(lanes + 2 * j + 6)));
  }
  double out[2];
  _mm_storeu_pd(out, _mm_add_pd(_mm_add_pd(a0, a1), _mm_add_pd(a2, a3)));
  return out[0] + out[1];
}

__attribute__((target("avx2"))) double divider_avx2(int n, const double* z, const double* lanes) {
  __m256d a0 = _mm256_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    a0 = _mm256_add_pd(a0, _mm256_div_pd(_mm256_set1_pd(z[j]), _mm256_loadu_pd(lanes + 4 * j)));
    a1 = _mm256_add_pd(a1,
                       _mm256_div_pd(_mm256_set1_pd(z[j + 1]), _mm256_loadu_pd(lanes + 4 * j + 4)));
    a2 = _mm256_add_pd(a2,
                       _mm256_div_pd(_mm256_set1_pd(z[j + 2]), _mm256_loadu_pd(lanes + 4 * j + 8)));
    a3 = _mm256_add_pd(
        a3, _mm256_div_pd(_mm256_set1_pd(z[j + 3]), _mm256_loadu_pd(lanes + 4 * j + 12)));
  }
  double out[4];
  _mm256_storeu_pd(out, _mm256_add_pd(_mm256_add_pd(a0, a1), _mm256_add_pd(a2, a3)));
  return (out[0] + out[1]) + (out[2] + out[3]);
}

__attribute__((target("avx512f"))) double divider_avx512(int n, const double* z,
                                                         const double* lanes) {
  __m512d a0 = _mm512_setzero_pd(), a1 = a0, a2 = a0, a3 = a0;
  int j = 0;
  for (; j + 4 <= n; j += 4) {
    a0 = _mm512_add_pd(a0, _mm512_div_pd(_mm512_set1_pd(z[j]), _mm512_loadu_pd(lanes + 8 * j)));
    a1 = _mm512_add_pd(a1,
                       _mm512_div_pd(_mm512_set1_pd(z[j + 1]), _mm512_loadu_pd(lanes + 8 * j + 8)));
    a2 = _mm512_add_pd(
        a2, _mm512_div_pd(_mm512_set1_pd(z[j + 2]), _mm512_loadu_pd(lanes + 8 * j + 16)));
    a3 = _mm512_add_pd(
        a3, _mm512_div_pd(_mm512_set1_pd(z[j + 3]), _mm512_loadu_pd(lanes + 8 * j + 24)));
  }
  double out[8];
  _mm512_storeu_pd(out, _mm512_add_pd(_mm512_add_pd(a0, a1), _mm512_add_pd(a2, a3)));
  return ((out[0] + out[1]) + (out[2] + out[3])) + ((out[4] + out[5]) + (out[6] + out[7]));
}

double divider(SimdLevel level, int n, const double* z, const double* lanes) {
  switch (level) {
    case SimdLevel::kAvx512:
      return divider_avx512(n, z, lanes);
    case SimdLevel::kAvx2:
      return divider_avx2(n, z, lanes);
    default:
      return divider_sse2(n, z, lanes);
  }
}

// ns per call of `calls` calls, once.
template <class Call>
double ns_per_call(int calls, const Call& call) {
  const auto start = std::chrono::steady_clock::now();
  for (int c = 0; c < calls; ++c) call();
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  return took.count() / calls;
}

}  // namespace

PassRates pass_rates(SimdLevel level, int n) {
  const LaneKernels& kernels = *lane_kernels(level);
  const int width = kernels.width;
  // Spread poles d_j = j + 1/2 and equal weights; the roots of the lanes
  // side by side around the middle, their distances a quarter gap off the
  // origin (never zero).
  std::vector<double> d(static_cast<std::size_t>(n));
  std::vector<double> z(static_cast<std::size_t>(n), 1.0 / std::sqrt(static_cast<double>(n)));
  for (int j = 0; j < n; ++j) d[static_cast<std::size_t>(j)] = j + 0.5;
  index_t k[kMaxLanes];
  double origin[kMaxLanes];
  double shift[kMaxLanes];
  double h[kMaxLanes];
  for (int l = 0; l < width; ++l) {
    k[l] = n / 2 + l;
    origin[l] = d[static_cast<std::size_t>(k[l])];
    shift[l] = 0.0;  // the deltas stay as they are from call to call
    h[l] = 0.5;
  }
  std::vector<double> lanes(static_cast<std::size_t>(width) * static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    for (int l = 0; l < width; ++l) {
      lanes[static_cast<std::size_t>(j * width + l)] =
          (d[static_cast<std::size_t>(j)] - origin[l]) - 0.25;
    }
  }
  const unsigned all = (1u << width) - 1u;
  const int calls = std::max(1, 250000 / (width * n));

  LaneSums sums{};
  double lower[kMaxLanes];
  double upper[kMaxLanes];
  const auto evaluate = [&] {
    kernels.evaluate(n, d.data(), z.data(), lanes.data(), k, origin, shift, all, false, &sums);
    sink = sums.psi[0];
  };
  const auto midpoint = [&] {
    kernels.midpoint_sums(n, d.data(), z.data(), k, h, all, lower, upper);
    sink = lower[0];
  };
  const auto limit = [&] { sink = divider(level, n, z.data(), lanes.data()); };
  // The three in turn, round after round, so that a burst of other load on
  // a shared machine meets all of them: the fastest of 100 rounds of each.
  PassRates rates{1e300, 1e300, 1e300};
  for (int round = 0; round < 100; ++round) {
    rates.limit = std::min(rates.limit, ns_per_call(calls, limit));
    rates.evaluate = std::min(rates.evaluate, ns_per_call(calls, evaluate));
    rates.midpoint = std::min(rates.midpoint, ns_per_call(calls, midpoint));
  }
  rates.limit /= static_cast<double>(width) * n;
  rates.evaluate /= static_cast<double>(width) * (n - 1);
  rates.midpoint /= static_cast<double>(width) * (n - 2);
  return rates;
}

}  // namespace sorvenat::bench
