// The machine's own limits beside what the solver reaches, all measured in
// this run: the divider against the evaluation and midpoint passes of each
// instruction set's lane kernels on one thread, and the memory bandwidth on
// all threads against the eigenvector path at a large order. Prints
// markdown tables.
//
//   sorvenat-limits [n_for_vectors]   (default 8000)
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "execution_plan.h"
#include "lane_kernels.h"
#include "memory_floor.h"
#include "pass_limits.h"

namespace sorvenat::bench {
namespace {

const char* level_name(SimdLevel level) {
  switch (level) {
    case SimdLevel::kSse2:
      return "SSE2";
    case SimdLevel::kAvx2:
      return "AVX2";
    case SimdLevel::kAvx512:
      return "AVX-512";
    default:
      return "none";
  }
}

void print_passes() {
  const int n = 2000;
  std::printf(
      "\nLane passes on one thread against the divider (n = %d poles, ns per term = one "
      "pole for one root; limit: a loop of the same shape that only divides)\n\n",
      n);
  std::printf(
      "| instruction set | lanes | limit ns/term | evaluation ns/term | evaluation / limit |"
      " midpoint ns/term | midpoint / limit |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
  for (SimdLevel level : {SimdLevel::kSse2, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
    if (best_simd_level(level) != level) continue;  // not on this processor
    const PassRates r = pass_rates(level, n);
    std::printf("| %s | %d | %.3f | %.3f | %.2f | %.3f | %.2f |\n", level_name(level),
                lane_kernels(level)->width, r.limit, r.evaluate, r.evaluate / r.limit, r.midpoint,
                r.midpoint / r.limit);
  }
}

void print_memory(int n) {
  const int threads = available_cpus();
  const Bandwidth b = measure_bandwidth(threads);
  const VectorPath path = measure_vector_path(n);
  const double vectors_part = path.with_vectors - path.values_only;
  const double floor = floor_seconds(n, b);
  std::printf("\nMemory on %d threads: read %.1f GB/s, write %.1f GB/s (256 MiB arrays)\n\n",
              threads, b.read * 1e-9, b.write * 1e-9);
  std::printf(
      "| n | with vectors ms | values only ms | vectors part ms | floor traffic GB |"
      " floor ms | vectors part / floor | vectors part GB/s |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  std::printf("| %d | %.1f | %.1f | %.1f | %.3f | %.1f | %.2f | %.1f |\n", n,
              path.with_vectors * 1e3, path.values_only * 1e3, vectors_part * 1e3,
              floor_bytes(n) * 1e-9, floor * 1e3, vectors_part / floor,
              floor_bytes(n) / vectors_part * 1e-9);
  std::printf(
      "\nThe floor is the traffic of the layout the three-argument function keeps: its "
      "n-by-n workspace of distances written once and read once, and Q written once "
      "(3 * 8 n^2 bytes), at the bandwidths above. The vectors part is the call with "
      "vectors less the call without, each on fresh arrays as the gateway gets them, "
      "the fastest of 5.\n");
}

}  // namespace
}  // namespace sorvenat::bench

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 8000;
  sorvenat::bench::print_passes();
  sorvenat::bench::print_memory(n);
  return 0;
}
