#!/usr/bin/env bash
# Installs the Debian packages of the named groups, when missing; with no
# group, every group but plot (what scripts/test.sh needs). Run as root (or
# with sudo available); does nothing when all are present.
#
#   native   the native build of the library, the modules and the tools
#            (scripts/demo.sh: the `demo` preset, no tests)
#   tests    the native test suite (presets release, asan): GoogleTest,
#            MPFR, valgrind memcheck, pkg-config for the installed package
#   windows  the mingw64 and mingw32 presets and the release archive
#   fuzz     the fuzz preset (clang and its sanitizer runtimes)
#   bench    Google Benchmark (the release, asan and fuzz presets build the
#            benchmarks)
#   octave   GNU Octave and its development files (mkoctfile, mex.h): the
#            release preset then builds the .mex files and runs them in
#            octave-cli
#   python   the Python package (python/, tests/python/): Debian's python3
#            with NumPy, pybind11, pytest, mpmath, and pip, build, wheel
#            and venv to make and install the package
#   plot     gnuplot, for scripts/bench.sh's plot
#
#   scripts/install-deps.sh native tests
set -euo pipefail

packages_of() {
  case "$1" in
    native) echo g++ cmake ninja-build libeigen3-dev ;;
    tests) echo libgtest-dev libgmock-dev libmpfr-dev libgmp-dev valgrind pkg-config ;;
    # Cross compilers, GoogleTest's source (compiled for Windows), Wine to
    # run the programs (the 32-bit loader is an i386 package), zip for the
    # release archive.
    windows) echo g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest \
      wine wine64 wine32:i386 zip ;;
    fuzz) echo clang-14 libclang-rt-14-dev ;;
    bench) echo libbenchmark-dev ;;
    octave) echo octave liboctave-dev ;;
    python) echo python3 python3-dev python3-numpy python3-pybind11 pybind11-dev \
      python3-setuptools python3-pip python3-pytest python3-mpmath python3-build python3-wheel \
      python3-venv ;;
    plot) echo gnuplot-nox ;;
    *)
      echo "install-deps.sh: unknown group '$1' (native, tests, windows, fuzz, bench, octave, python, plot)" >&2
      exit 2
      ;;
  esac
}

groups=("$@")
if ((${#groups[@]} == 0)); then
  groups=(native tests windows fuzz bench octave python)
fi
packages=()
for group in "${groups[@]}"; do
  list="$(packages_of "$group")"  # an unknown group ends the script here
  read -r -a group_packages <<<"$list"
  packages+=("${group_packages[@]}")
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  SUDO=()
else
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# wine32:i386 is only found once dpkg knows the i386 architecture.
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${SUDO[@]}" dpkg --add-architecture i386
fi
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q "${missing[@]}"
