// The dense path a user takes without this library: form the matrix and
// call Eigen's self-adjoint eigensolver, timed as one benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/bench_problems.h"

namespace sorvenat::bench {

// The matrix is formed once, outside the timed loop.
void run_dense(benchmark::State& state, const Problem& p, bool vectors);

}  // namespace sorvenat::bench
