#!/usr/bin/env bash
# Builds the release preset and runs the benchmarks in one run on this
# machine: the machine's limits beside the solver's passes (the divider
# against the lane passes of every instruction set the processor has, memory
# bandwidth against the eigenvector path at n = 8000), then one table (time
# per call of eigen_update and of the dense solver, their ratio, and the
# gains of the lanes and of the threads at n up to 10000). Writes both with
# the log-log plot to docs/ (performance-SET.md, .dat and .png, SET the
# widest instruction set the lanes use here: sse2, avx2 or avx512, so that
# each kind of machine keeps its own tables), headed by the processor, its
# core count and that set. Extra arguments go to sorvenat-bench, e.g.
# --benchmark_filter=values/. Then sorvenat_update's benchmark, with its
# tables and plot in docs/update_performance-SET.*.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native tests bench plot
cmake --preset release >/dev/null
cmake --build --preset release --target sorvenat-bench sorvenat-limits

mkdir -p docs
model="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
cores="$(lscpu -p=core,socket | grep -v '^#' | sort -u | wc -l)"
threads="$(nproc)"
isa="SSE2"
set_name="sse2"
grep -qw avx2 /proc/cpuinfo && isa="AVX2" && set_name="avx2"
grep -qw avx512f /proc/cpuinfo && isa="AVX-512" && set_name="avx512"
machine="${model}, ${cores} cores, ${threads} hardware threads available; widest instruction set of the lanes: ${isa}"
{
  echo "Machine: ${model}, ${cores} cores, ${threads} hardware threads available;" \
    "widest instruction set of the lanes: ${isa}; load average at the start:" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
  build/release/bench/sorvenat-limits 8000
  build/release/bench/sorvenat-bench --plot-data=docs/performance-${set_name}.dat "$@"
} | tee docs/performance-${set_name}.md
gnuplot -e "data='docs/performance-${set_name}.dat'; out='docs/performance-${set_name}.png'" bench/performance.gp
echo "plot: docs/performance-${set_name}.png"

# sorvenat_update against the dense solver of the updated matrix (about two
# minutes): its own tables, in docs/update_performance-${set_name}.md.
cmake --build --preset release --target sorvenat-update-bench
{
  echo "Machine: ${machine}"
  build/release/bench/sorvenat-update-bench --plot-data=docs/update_performance-${set_name}.dat
} | tee docs/update_performance-${set_name}.md
gnuplot -e "data='docs/update_performance-${set_name}.dat'; out='docs/update_performance-${set_name}.png'" \
  bench/update_performance.gp
echo "plot: docs/update_performance-${set_name}.png"

# The SVD updates against recomputing with BDCSVD (about a minute), and the
# drift of 1000 truncated appends: docs/svd_performance.*.
cmake --build --preset release --target sorvenat-svd-bench
{
  echo "Machine: ${machine}"
  build/release/bench/sorvenat-svd-bench --plot-data=docs/svd_performance.dat
} | tee docs/svd_performance.md
gnuplot -e "data='docs/svd_performance.dat'; out='docs/svd_performance.png'" \
  bench/svd_performance.gp
echo "plot: docs/svd_performance.png"
