"""The Python module's costs, measured in one run (never by the tests):

  1. the time of one call at n = 8, eigenvalues only, above the C API's own
     time (sorvenat-capi-call-time, the same problem);
  2. 5000 problems of n = 32 in one paged call against a Python loop of
     single calls, with and without eigenvectors;
  3. two Python threads calling at once against the same calls one after
     the other (the GIL released: the ratio approaches 2).

  PYTHONPATH=build/release/python /usr/bin/python3 bench/python_bench.py \
      build/release/bench/sorvenat-capi-call-time
"""

import math
import subprocess
import sys
import threading
import time
import timeit

import numpy as np

import sorvenat


def best_time(statement, number, repeat=7):
    return min(timeit.repeat(statement, number=number, repeat=repeat)) / number


def per_call_overhead(capi_timer):
    n = 8
    d = np.array([math.sin(i + 1.0) for i in range(n)])
    z = np.array([math.cos(i + 1.0) for i in range(n)])
    python_us = 1e6 * best_time(lambda: sorvenat.eig(d, z, 0.5, eigvals_only=True), 20000)
    c_us = float(subprocess.run([capi_timer, str(n)], check=True, capture_output=True,
                                text=True).stdout)
    print(f"n = 8, values only: Python {python_us:.2f} us, C API {c_us:.2f} us, "
          f"above it {python_us - c_us:.2f} us")


def paged_against_loop():
    rng = np.random.default_rng(0)
    d = rng.standard_normal((5000, 32))
    z = rng.standard_normal((5000, 32))
    for values_only in (True, False):
        paged = best_time(lambda: sorvenat.eig(d, z, 0.7, eigvals_only=values_only), 1, 5)
        loop = best_time(lambda: [sorvenat.eig(d[k], z[k], 0.7, eigvals_only=values_only)
                                  for k in range(5000)], 1, 3)
        serial = best_time(lambda: sorvenat.eig(d, z, 0.7, eigvals_only=values_only,
                                                threads=1), 1, 5)
        what = "values only " if values_only else "with vectors"
        print(f"5000 x n = 32, {what}: paged {1e3 * paged:.1f} ms, loop {1e3 * loop:.1f} ms, "
              f"{loop / paged:.1f}x (one thread paged: {1e3 * serial:.1f} ms, "
              f"{loop / serial:.1f}x)")


def two_threads():
    rng = np.random.default_rng(1)
    stacks = [rng.standard_normal((2000, 64)) for _ in range(2)]

    def call(k):
        sorvenat.eig(stacks[k], stacks[k], 1.0, eigvals_only=True, threads=1)

    def one_after_other():
        call(0)
        call(1)

    def at_once():
        workers = [threading.Thread(target=call, args=(k,)) for k in range(2)]
        for w in workers:
            w.start()
        for w in workers:
            w.join()

    sequential = best_time(one_after_other, 1, 5)
    parallel = best_time(at_once, 1, 5)
    print(f"two threads, 2000 x n = 64 each (threads=1): one after the other "
          f"{1e3 * sequential:.1f} ms, at once {1e3 * parallel:.1f} ms, "
          f"{sequential / parallel:.2f}x")


if __name__ == "__main__":
    per_call_overhead(sys.argv[1])
    paged_against_loop()
    two_threads()
