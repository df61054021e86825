#!/usr/bin/env bash
# Builds the native release and solves the built-in example through the MEX
# module file, loaded and called by the stand-in host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target sorvenat-run >/dev/null
exec build/release/bin/sorvenat-run --demo
