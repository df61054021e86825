#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
# release: everything, memcheck included; asan: everything under ASan+UBSan;
# fuzz: clang libFuzzer on MEXFUNCTION for about a minute; mingw64, mingw32:
# the Windows builds, their tests under Wine. The large orders (label
# "large", several GB each) run once, in release, one at a time.
for preset in release asan fuzz mingw64 mingw32; do
  echo "=== ${preset}: configure and build"
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  echo "=== ${preset}: test"
  ctest --preset "${preset}" -j "${jobs}" -LE large
done
echo "=== release: large orders"
ctest --preset release -L large -j 1

echo "=== release archive (both Windows modules)"
cmake --build --preset release --target release-zip
# The Wine servers of the test runs linger for 30 s; end them now.
for preset in mingw64 mingw32; do
  build/${preset}/wine-run --stop
done
