"""The package as users meet it: its version, its type stubs, the examples
of its docstrings, and the GIL released while it computes."""

import ast
import doctest
import re
import threading
import time
from pathlib import Path

import numpy as np

import sorvenat

FUNCTIONS = [
    sorvenat.eig,
    sorvenat.arrow_eig,
    sorvenat.exact,
    sorvenat.update,
    sorvenat.svd_update,
    sorvenat.svd_insert,
    sorvenat.svd_delete,
]


def test_version_is_the_projects(source_dir):
    text = (Path(source_dir) / "CMakeLists.txt").read_text()
    assert sorvenat.__version__ == re.search(r"project\(sorvenat VERSION ([0-9.]+)", text)[1]


def test_stubs_name_what_the_module_has():
    folder = Path(sorvenat.__file__).parent
    assert (folder / "py.typed").exists()
    stub = ast.parse((folder / "__init__.pyi").read_text())
    names = {node.name for node in stub.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    assert names == {
        "eig",
        "arrow_eig",
        "exact",
        "update",
        "svd_update",
        "svd_insert",
        "svd_delete",
        "SorvenatError",
    }
    assert set(sorvenat.__all__) == names | {"__version__"}


def test_docstring_examples_run():
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.NORMALIZE_WHITESPACE)
    for function in FUNCTIONS:
        assert "Examples\n--------" in function.__doc__
        test = parser.get_doctest(function.__doc__, {}, function.__name__, None, 0)
        assert test.examples
        runner.run(test)
    assert runner.failures == 0


def test_gil_released_while_computing():
    # One thread computes for a while; the main thread's Python code must
    # run in the middle of that call, which it cannot while the GIL is held.
    d = np.random.default_rng(1).standard_normal((400, 400))
    span = {}

    def compute():
        span["start"] = time.perf_counter()
        sorvenat.eig(d, d, 1.0, eigvals_only=True, threads=1)
        span["end"] = time.perf_counter()

    worker = threading.Thread(target=compute)
    beats = []
    worker.start()
    while worker.is_alive():
        beats.append(time.perf_counter())
    worker.join()
    start, end = span["start"], span["end"]
    middle = [t for t in beats if start + 0.25 * (end - start) < t < start + 0.75 * (end - start)]
    assert middle
