// The machine's own limits beside what the solver reaches, all measured in
// this run: the divider against the evaluation and midpoint passes of each
// instruction set's lane kernels on one thread, and the memory bandwidth on
// all threads against the eigenvector path at a large order, what the
// worker pool's threads cost a call before any work, and the gain that all
// threads give a loop of pure arithmetic. Prints markdown tables.
//
//   sorvenat-limits [n_for_vectors]   (default 8000)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "bench/memory_floor.h"
#include "bench/multiply_add_peak.h"
#include "bench/pass_limits.h"
#include "bench/table_cells.h"
#include "bench/wake_up_cost.h"
#include "contract/call_environment.h"
#include "driver/execution_plan.h"
#include "simd/lane_kernels.h"

namespace sorvenat::bench {
namespace {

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

void print_vector_row(const char* arrays, int n, double vectors, double values, double floor) {
  const double part = vectors - values;
  std::printf("| %s | %d | %.1f | %.1f | %.1f | %.1f | %.2f | %.1f |\n", arrays, n, vectors * 1e3,
              values * 1e3, part * 1e3, floor * 1e3, part / floor, floor_bytes(n) / part * 1e-9);
}

void print_memory(int n) {
  const int threads = available_cpus();
  // The bandwidth and the path in turn, three times over, so that both meet
  // the same load of a shared machine: the best of each.
  Bandwidth b{0.0, 0.0};
  VectorPath path{1e300, 1e300, 1e300, 1e300};
  for (int round = 0; round < 3; ++round) {
    const Bandwidth br = measure_bandwidth(threads);
    b.read = std::max(b.read, br.read);
    b.write = std::max(b.write, br.write);
    const VectorPath pr = measure_vector_path(n);
    path.fresh_vectors = std::min(path.fresh_vectors, pr.fresh_vectors);
    path.fresh_values = std::min(path.fresh_values, pr.fresh_values);
    path.reused_vectors = std::min(path.reused_vectors, pr.reused_vectors);
    path.reused_values = std::min(path.reused_values, pr.reused_values);
  }
  std::printf("\nMemory on %d threads: read %.1f GB/s, write %.1f GB/s (256 MiB arrays)\n\n",
              threads, b.read * 1e-9, b.write * 1e-9);
  std::printf(
      "Eigenvector path of the three-argument computation (the gateway's), floor traffic "
      "%.3f GB\n\n",
      floor_bytes(n) * 1e-9);
  std::printf(
      "| arrays | n | with vectors ms | values only ms | vectors part ms | floor ms |"
      " vectors part / floor | floor traffic / vectors part, GB/s |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
  print_vector_row("pages present", n, path.reused_vectors, path.reused_values,
                   floor_seconds(n, b, false));
  print_vector_row("fresh", n, path.fresh_vectors, path.fresh_values, floor_seconds(n, b, true));
  std::printf(
      "\nThe floor is the traffic of the layout the three-argument function keeps: its n-by-n "
      "workspace of distances written once and read once, and Q written once (3 * 8 n^2 bytes), "
      "at the bandwidths above; on fresh arrays the system also zeroes both matrices' pages as "
      "they are first touched (two more matrices written). The vectors part is the call with "
      "vectors less the call without; fastest of 15, the bandwidths the best of 15.\n");
}

void print_wake_up() {
  const int threads = plan_for(contract::context_from_environment(), 46340).threads;
  std::printf(
      "\nA batch of empty tasks on the worker pool (median of 101, microseconds; per worker: "
      "the batch less the one-thread batch, over the workers)\n\n");
  std::printf(
      "| threads | workers spinning | per worker | workers asleep | per worker |\n"
      "|---:|---:|---:|---:|---:|\n");
  const std::vector<WakeUpCost> costs = wake_up_costs(threads);
  const WakeUpCost& one = costs.front();
  for (const WakeUpCost& c : costs) {
    const int workers = std::max(c.threads - 1, 1);
    std::printf("| %d | %.1f | %.2f | %.1f | %.2f |\n", c.threads, c.spinning_us,
                (c.spinning_us - one.spinning_us) / workers, c.asleep_us,
                (c.asleep_us - one.asleep_us) / workers);
  }
}

// What all threads give on this machine now: the multiply-add loop alone
// (no memory, no pool batches beyond one), on one thread and on all. On a
// shared machine this is the bound of any threads gain measured beside it.
void print_scaling() {
  const ExecutionPlan plan = plan_for(contract::context_from_environment(), 46340);
  double one = 0.0;
  double all = 0.0;
  for (int round = 0; round < 3; ++round) {
    one = std::max(one, multiply_add_peak(plan.simd, 1));
    all = std::max(all, multiply_add_peak(plan.simd, plan.threads));
  }
  std::printf(
      "\nThe machine's own threads gain now: independent multiplies and adds in the %s "
      "registers, %.1f GFLOP/s on one thread, %.1f on %d threads: %.2fx (best of 9 each)\n",
      level_name(plan.simd), one, all, plan.threads, all / one);
}

}  // namespace
}  // namespace sorvenat::bench

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 8000;
  sorvenat::bench::print_passes();
  sorvenat::bench::print_memory(n);
  sorvenat::bench::print_wake_up();
  sorvenat::bench::print_scaling();
  return 0;
}
