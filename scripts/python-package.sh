#!/usr/bin/env bash
# The Python package as a user builds and installs it, without touching the
# system: a wheel made offline from Debian's packages, installed with pip
# into a scratch folder, and the pytest suite run against that install (the
# bit comparisons with the C library use the release build's, when there).
#
#   scripts/python-package.sh [wheel-folder]   (default: build/python-wheel)
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian's interpreter, which python3-numpy and pybind11 serve (another
# python3 may come first on the PATH).
python=/usr/bin/python3
wheels="${1:-build/python-wheel}"
root="${PWD}"
scratch="$(mktemp -d)"
trap 'rm -rf "${scratch}"' EXIT

export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
rm -rf "${wheels}"
"${python}" -m build --no-isolation --wheel --outdir "${wheels}" . >"${scratch}/build.log" 2>&1 ||
  { cat "${scratch}/build.log"; exit 1; }
wheel="$(ls "${wheels}"/sorvenat-*.whl)"
echo "wheel: ${wheel} ($(stat -c %s "${wheel}") bytes)"
"${python}" -m pip install --quiet --root-user-action=ignore --no-deps --no-index --target "${scratch}/site" "${wheel}"

export PYTHONPATH="${scratch}/site" SORVENAT_SOURCE_DIR="${PWD}" PYTHONDONTWRITEBYTECODE=1
if [[ -f build/release/capi/libsorvenat.so ]]; then
  export SORVENAT_C_LIBRARY="${PWD}/build/release/capi/libsorvenat.so"
fi
# From the scratch folder, so that nothing of the source tree is imported.
(cd "${scratch}" && "${python}" -m pytest -q -p no:cacheprovider "${root}/tests/python")
