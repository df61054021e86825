#!/usr/bin/env bash
# Builds what the demo needs (the `demo` preset: the native release without
# tests or benchmarks, in build/demo) and solves the built-in example through
# the MEX module file, loaded and called by the stand-in host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
cmake --preset demo >/dev/null
cmake --build --preset demo --target sorvenat-run >/dev/null
exec build/demo/bin/sorvenat-run --demo
