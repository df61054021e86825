#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
# release: everything, memcheck included; asan: everything under ASan+UBSan;
# fuzz: clang libFuzzer on MEXFUNCTION for about a minute. The large orders
# (label "large", several GB each) run once, in release, one at a time.
for preset in release asan fuzz; do
  echo "=== ${preset}: configure and build"
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  echo "=== ${preset}: test"
  ctest --preset "${preset}" -j "${jobs}" -LE large
done
echo "=== release: large orders"
ctest --preset release -L large -j 1
