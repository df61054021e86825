#!/usr/bin/env bash
# Builds the native release and runs the built-in example.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target sorvenat-batch >/dev/null
echo "eigen_update on d = (0, 1, 2, 3), z = (1/2, 1/2, 1/2, 1/2), rho = 1, with vectors:"
echo "1 4 3ff0000000000000 0000000000000000 3ff0000000000000 4000000000000000 4008000000000000 3fe0000000000000 3fe0000000000000 3fe0000000000000 3fe0000000000000" |
  build/release/tools/sorvenat-batch eigen_update
