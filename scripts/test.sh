#!/usr/bin/env bash
# Installs what is missing, builds every configuration and runs every test:
#
#   scripts/test.sh                  everything (what CI runs)
#   scripts/test.sh release [asan]   the named presets only
#
# release: everything, memcheck, the installed-package consumers and the
# toolbox in GNU Octave (octave-cli) and the Python suite (tests/python,
# against the build tree) included, then the Python package built as a
# wheel and installed into a scratch folder, the suite run once more against
# that; asan: everything under ASan+UBSan; fuzz: clang libFuzzer on
# MEXFUNCTION for about a minute; mingw64, mingw32: the Windows builds, their
# tests under Wine. The large orders (label "large", several GB each) run in
# release, one at a time; the release archive is packed by the full run.
set -euo pipefail
cd "$(dirname "$0")/.."

all_presets=(release asan fuzz mingw64 mingw32)
presets=("$@")
if ((${#presets[@]} == 0)); then
  presets=("${all_presets[@]}")
fi

# The dependency groups of each preset (scripts/install-deps.sh).
groups=()
for preset in "${presets[@]}"; do
  case "${preset}" in
    release) groups+=(native tests bench octave python) ;;
    asan) groups+=(native tests bench) ;;
    fuzz) groups+=(native fuzz bench) ;;
    mingw64 | mingw32) groups+=(native windows) ;;
    *)
      echo "test.sh: unknown preset '${preset}' (${all_presets[*]})" >&2
      exit 2
      ;;
  esac
done
if (($# == 0)); then
  scripts/install-deps.sh
else
  scripts/install-deps.sh "${groups[@]}"
fi

jobs=$(nproc)
for preset in "${presets[@]}"; do
  echo "=== ${preset}: configure and build"
  cmake --preset "${preset}" >/dev/null
  cmake --build --preset "${preset}" -j "${jobs}"
  echo "=== ${preset}: test"
  if ! ctest --preset "${preset}" -j "${jobs}" -LE large; then
    # Under the sanitizers, a test whose leak checker crashed after it
    # passed runs once more (scripts/rerun-tool-crashes.sh); any other
    # failure ends the run.
    [[ "${preset}" == asan || "${preset}" == fuzz ]] || exit 1
    scripts/rerun-tool-crashes.sh "${preset}"
  fi
done
if [[ " ${presets[*]} " == *" release "* ]]; then
  echo "=== release: large orders"
  ctest --preset release -L large -j 1
  echo "=== release: the Python package as users build and install it"
  scripts/python-package.sh
fi

if (($# == 0)); then
  echo "=== release archive (both Windows modules)"
  cmake --build --preset release --target release-zip
fi
# The Wine servers of the test runs linger for 30 s; end them now.
for preset in mingw64 mingw32; do
  if [[ " ${presets[*]} " == *" ${preset} "* ]]; then
    build/${preset}/wine-run --stop
  fi
done
