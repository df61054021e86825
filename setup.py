"""Builds the extension module sorvenat._sorvenat through CMake.

The module is the CMake target sorvenat_python (python/CMakeLists.txt): it
compiles the project's C++ sources with the project's floating-point flags
(cmake/FloatingPoint.cmake: -ffp-contract=off, never fast-math), which a
compiler driven by setuptools alone would not know. The package metadata
is in pyproject.toml; the version is the CMake project's.
"""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(sorvenat VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    def __init__(self, name, target):
        super().__init__(name, sources=[])
        self.target = target


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build_dir = Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DSORVENAT_BUILD_TESTS=OFF",
            "-DSORVENAT_BUILD_BENCHMARKS=OFF",
            "-DSORVENAT_BUILD_PYTHON=ON",
            "-DSORVENAT_PYTHON_REQUIRED=ON",
            f"-DSORVENAT_PYTHON_EXECUTABLE={sys.executable}",
        ]
        try:
            import pybind11

            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass  # pybind11-dev's own CMake package
        if shutil.which("ninja"):
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run(
            ["cmake", "--build", str(build_dir), "--target", ext.target, "-j", jobs], check=True
        )
        built = next((build_dir / "python" / "sorvenat").glob("_sorvenat*" + _suffix()))
        destination = Path(self.get_ext_fullpath(ext.name))
        destination.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, destination)


def _suffix():
    import sysconfig

    return sysconfig.get_config_var("EXT_SUFFIX")


setup(
    version=project_version(),
    ext_modules=[CMakeExtension("sorvenat._sorvenat", "sorvenat_python")],
    cmdclass={"build_ext": CMakeBuild},
)
