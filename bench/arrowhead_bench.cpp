// The arrowhead and Hermitian problems against rank_one_eig at the same n:
// the times of each, measured in this run (the best of several calls,
// interleaved), and their ratios. Random data: d, z, alpha uniform in
// [-1, 1] (the Hermitian z with uniform phases).
//
//   sorvenat-arrow-bench [--threads t] [n ...]   (default 100 1000 4000; t = 0:
//   the default plan)
#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "arrow/arrowhead_eig.h"
#include "arrow/hermitian_eig.h"
#include "eig/rank_one_eig.h"
#include "tests/reliability/random_source.h"

namespace {

using namespace sorvenat;

// The minimum is kept rather than the mean because interruptions by other work only lengthen a
// call.
double best_seconds(const std::function<void()>& call, int repeats) {
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    call();
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    best = std::min(best, t.count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> orders;
  CallContext context;
  for (int a = 1; a < argc; ++a) {
    if (std::string(argv[a]) == "--threads" && a + 1 < argc) {
      context.threads = std::atoi(argv[++a]);
    } else {
      orders.push_back(std::atoi(argv[a]));
    }
  }
  if (orders.empty()) orders = {100, 1000, 4000};
  std::printf("%6s %7s %11s %11s %11s %11s %11s | %6s %6s %6s %6s\n", "n", "vectors", "eig s",
              "arrow s", "arrow acc", "herm eig", "herm arrow", "arrow", "acc", "h eig", "h arrow");
  for (const int n : orders) {
    // Seeding by n gives an order the same data whichever other orders are asked for.
    reliability::Random random(static_cast<std::uint64_t>(n));
    std::vector<double> d(n), z(n);
    std::vector<std::complex<double>> zc(n);
    for (int j = 0; j < n; ++j) {
      d[j] = random.uniform(-1, 1);
      z[j] = random.uniform(-1, 1);
      // The modulus is |z_j|, so the Hermitian solvers reduce to real problems with the weights'
      // sizes of the real runs, and the ratios show what the phases cost.
      zc[j] = std::polar(std::fabs(z[j]), random.uniform(-3.14159, 3.14159));
    }
    const double alpha = random.uniform(-1, 1);
    for (const bool vectors : {false, true}) {
      const std::size_t m = static_cast<std::size_t>(n) + 1;
      // Sized for the arrowhead's order n + 1; the rank-one calls use only the front, with n as
      // their leading dimension.
      std::vector<double> lambda(m), q(vectors ? m * m : 0);
      std::vector<std::complex<double>> qc(vectors ? m * m : 0);
      const int repeats = n <= 1000 ? 7 : 3;
      double t[5] = {1e300, 1e300, 1e300, 1e300, 1e300};
      // The order of the calls fixes the meaning of t[k] and must match the printed columns; t[0],
      // rank_one_eig, is the divisor of the ratios.
      const std::function<void()> calls[5] = {
          [&] { rank_one_eig(context, d, z, 1.0, lambda, vectors ? q.data() : nullptr, n); },
          [&] { arrowhead_eig(context, d, z, alpha, lambda, vectors ? q.data() : nullptr, n + 1); },
          [&] {
            arrowhead_eig(context, d, z, alpha, lambda, vectors ? q.data() : nullptr, n + 1,
                          EigAccuracy::kRelative);
          },
          [&] { hermitian_eig(context, d, zc, 1.0, lambda, vectors ? qc.data() : nullptr, n); },
          [&] {
            hermitian_arrowhead_eig(context, d, zc, alpha, lambda, vectors ? qc.data() : nullptr,
                                    n + 1);
          },
      };
      // Two rounds over the five solvers keep a slow spell of the machine from falling on one
      // solver's whole measurement. With 7 repeats a time is the best of 14 calls, above n = 1000
      // the best of 6.
      for (int round = 0; round < 2; ++round) {
        for (int k = 0; k < 5; ++k) t[k] = std::min(t[k], best_seconds(calls[k], repeats));
      }
      // Each ratio compares runs with the same output: values against values, vectors against
      // vectors.
      std::printf("%6d %7s %11.4g %11.4g %11.4g %11.4g %11.4g | %6.2f %6.2f %6.2f %6.2f\n", n,
                  vectors ? "yes" : "no", t[0], t[1], t[2], t[3], t[4], t[1] / t[0], t[2] / t[0],
                  t[3] / t[0], t[4] / t[0]);
    }
  }
  return 0;
}
