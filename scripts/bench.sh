#!/usr/bin/env bash
# Builds the release preset and runs the benchmarks in one run: prints one
# table (time per call of eigen_update and of the dense solver, their ratio,
# and the gains of the lanes and the threads), and writes it with the
# log-log plot to docs/ (performance.md, performance.dat, performance.png);
# then sorvenat_update's benchmark, with its tables and plot in
# docs/update_performance.*. Extra arguments go to the first benchmark,
# e.g. --benchmark_filter=values/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native tests bench plot
cmake --preset release >/dev/null
cmake --build --preset release --target sorvenat-bench

mkdir -p docs
machine="$(nproc) hardware threads, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
{
  echo "Machine: ${machine}"
  build/release/bench/sorvenat-bench --plot-data=docs/performance.dat "$@"
} | tee docs/performance.md
gnuplot -e "data='docs/performance.dat'; out='docs/performance.png'" bench/performance.gp
echo "plot: docs/performance.png"

# sorvenat_update against the dense solver of the updated matrix (about two
# minutes): its own tables, in docs/update_performance.md.
cmake --build --preset release --target sorvenat-update-bench
{
  echo "Machine: ${machine}"
  build/release/bench/sorvenat-update-bench --plot-data=docs/update_performance.dat
} | tee docs/update_performance.md
gnuplot -e "data='docs/update_performance.dat'; out='docs/update_performance.png'" \
  bench/update_performance.gp
echo "plot: docs/update_performance.png"
