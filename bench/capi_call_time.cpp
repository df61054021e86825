// The C API's own time per call of sorvenat_eig, eigenvalues only, at a small
// order: what bench/python_bench.py sets the Python call's time against.
//
//   sorvenat-capi-call-time [n [calls]]   prints microseconds per call
#include <sorvenat/sorvenat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 8;
  const long calls = argc > 2 ? std::atol(argv[2]) : 200000;
  // The problem bench/python_bench.py times: d_i = sin(i + 1), z_i = cos(i + 1).
  std::vector<double> d(n), z(n), lambda(n);
  for (long i = 0; i < n; ++i) {
    d[i] = std::sin(static_cast<double>(i + 1));
    z[i] = std::cos(static_cast<double>(i + 1));
  }
  double best = 1e300;
  for (int repeat = 0; repeat < 7; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    for (long c = 0; c < calls; ++c) {
      if (sorvenat_eig(n, d.data(), z.data(), 0.5, lambda.data(), nullptr, 1) != 0) return 1;
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    best = std::min(best, spent.count() / static_cast<double>(calls));
  }
  std::printf("%.4f\n", best);
  return 0;
}
