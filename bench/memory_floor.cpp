/*
 * Measures by wall clock how fast threads fill and sum one large array, and how long
 * guarded_eigen_update takes with and without vectors. Both go through fastest_seconds, which
 * keeps the best of five rounds. The bandwidth run has to fill its array before it reads it. The
 * path run times newly allocated matrices first, then a single pair whose pages an untimed solve
 * has already touched.
 */
#include "bench/memory_floor.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_problems.h"
#include "contract/call_environment.h"
#include "driver/parallel_for.h"
#include "guard/guarded_update.h"

namespace sorvenat::bench {
namespace {

// Volatile, so that each store counts as observable and the work behind it cannot be optimised
// away.
volatile double sink;

// 256 MiB per array: far beyond any last-level cache.
constexpr std::size_t kDoubles = std::size_t{1} << 25;

template <class Body>
double fastest_seconds(int rounds, const Body& body) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

// Memory from calloc has to go back through free, not the default delete[].
struct FreeDeleter {
  void operator()(double* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<double[], FreeDeleter>;

// Zeroed memory as the host's array library hands it out: fresh pages,
// first touched by whoever writes them first.
Buffer fresh(std::size_t count) {
  // A count of zero still asks for one element, since calloc may return null for a zero size.
  return Buffer(static_cast<double*>(std::calloc(count == 0 ? 1 : count, sizeof(double))));
}

}  // namespace

Bandwidth measure_bandwidth(int threads) {
  std::unique_ptr<double[]> a(new double[kDoubles]);
  // Neighbouring parts share a bound, so they cover the array without gap or overlap even when the
  // division leaves a remainder: 3 threads get 11184810, 11184811 and 11184811 of the 33554432
  // doubles.
  const auto part = [threads](int t, std::size_t* begin, std::size_t* end) {
    *begin = kDoubles * static_cast<std::size_t>(t) / static_cast<std::size_t>(threads);
    *end = kDoubles * static_cast<std::size_t>(t + 1) / static_cast<std::size_t>(threads);
  };
  const auto fill = [&](double value) {
    parallel_for(threads, [&](int t) {
      std::size_t begin, end;
      part(t, &begin, &end);
      double* p = a.get();
      for (std::size_t i = begin; i < end; ++i) p[i] = value;
    });
  };
  fill(1.0);  // first touch, each part by its own thread
  Bandwidth b{};
  const double bytes = 8.0 * static_cast<double>(kDoubles);
  b.write = bytes / fastest_seconds(5, [&] { fill(2.0); });
  b.read = bytes / fastest_seconds(5, [&] {
             parallel_for(threads, [&](int t) {
               std::size_t begin, end;
               part(t, &begin, &end);
               const double* p = a.get();
               // Four independent sums let the additions overlap instead of each waiting for the
               // one before.
               double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
               std::size_t i = begin;
               for (; i + 4 <= end; i += 4) {
                 s0 += p[i];
                 s1 += p[i + 1];
                 s2 += p[i + 2];
                 s3 += p[i + 3];
               }
               sink = (s0 + s1) + (s2 + s3);
             });
           });
  return b;
}

VectorPath measure_vector_path(int n) {
  const Problem p = random_problem(n, Layout::kSpread, 8000);
  const std::size_t size = static_cast<std::size_t>(n);
  Buffer d_work = fresh(size);
  Buffer z_work = fresh(size);
  Buffer lambda = fresh(size);
  const auto solve = [&](bool vectors, double* q, double* work) {
    guard::GuardedArrays arrays;
    arrays.n = n;
    arrays.want_vectors = vectors;
    arrays.d = p.d.data();
    arrays.z = p.z.data();
    arrays.rho = p.rho;
    arrays.d_work = d_work.get();
    arrays.z_work = z_work.get();
    arrays.lambda = lambda.get();
    arrays.q = q;
    arrays.work = work;
    sink =
        guard::guarded_eigen_update(contract::context_from_environment(), arrays).found ? 1.0 : 0.0;
  };
  // Allocation and release fall inside the timed body, and so do the page faults of the first
  // touch. Without vectors, q shrinks to one element and work to n.
  const auto on_fresh = [&](bool vectors) {
    Buffer q = fresh(vectors ? size * size : 1);
    Buffer work = fresh(vectors ? size * size : size);
    solve(vectors, q.get(), work.get());
  };
  VectorPath path{};
  path.fresh_vectors = fastest_seconds(5, [&] { on_fresh(true); });
  path.fresh_values = fastest_seconds(5, [&] { on_fresh(false); });
  Buffer q = fresh(size * size);
  Buffer work = fresh(size * size);
  solve(true, q.get(), work.get());  // the pages are present from here on
  path.reused_vectors = fastest_seconds(5, [&] { solve(true, q.get(), work.get()); });
  path.reused_values = fastest_seconds(5, [&] { solve(false, q.get(), work.get()); });
  return path;
}

}  // namespace sorvenat::bench
