#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
for preset in release asan mingw64 mingw32; do
  echo "=== ${preset}: configure and build"
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  echo "=== ${preset}: test"
  ctest --preset "${preset}" -j "${jobs}"
done

echo "=== release archive (both Windows modules)"
cmake --build --preset release --target release-zip
# The Wine servers of the test runs linger for 30 s; end them now.
for preset in mingw64 mingw32; do
  build/${preset}/wine-run --stop
done
