"""sorvenat.eig: accuracy against mpmath truth, the pages, the inputs NumPy
converts, and the same bits as the C function sorvenat_eig."""

import ctypes
import ctypes.util
import sys

import numpy as np
import pytest

import sorvenat
from conftest import EPS, rank_one_matrix, same_bits, true_eigenvalues, true_rank_one_eigenvalues


def family(name, n, rng):
    """d, z, rho of the problem families the bounds must hold for."""
    d = rng.standard_normal(n)
    z = rng.standard_normal(n)
    if name == "random":
        return d, z, 0.7
    if name == "negative_rho":
        return d, z, -1.3
    if name == "repeats_and_zero_weights":
        d[: n // 2] = d[0]
        z[::3] = 0.0
        return d, z, 2.0
    if name == "rho_zero":
        return d, z, 0.0
    if name == "close_poles":
        return np.sort(1.0 + 1e-14 * np.arange(n)) + 0 * d, z, 1e-3
    if name == "dominant_term":
        return d, 1e4 * z, 1.0
    raise ValueError(name)


FAMILIES = ["random", "negative_rho", "repeats_and_zero_weights", "rho_zero", "close_poles",
            "dominant_term"]


@pytest.mark.parametrize("name", FAMILIES)
@pytest.mark.parametrize("n", [1, 2, 9, 24])
def test_bounds_against_truth(name, n):
    rng = np.random.default_rng(n * 31 + len(name))
    d, z, rho = family(name, n, rng)
    w, v = sorvenat.eig(d, z, rho)
    a = rank_one_matrix(d, z, rho)
    norm_a = np.max(np.abs(d)) + abs(rho) * np.sum(z * z)
    assert np.all(np.diff(w) >= 0)
    assert np.max(np.abs(w - true_eigenvalues(a))) <= 16 * EPS * norm_a
    residual = np.sqrt(np.sum((a @ v - v * w) ** 2, axis=0))
    assert np.max(residual) <= 10 * n * EPS * norm_a
    assert np.max(np.abs(v.T @ v - np.eye(n))) <= 10 * n * EPS
    assert same_bits(sorvenat.eig(d, z, rho, eigvals_only=True), w)


def test_accurate_keeps_the_digits_of_tiny_eigenvalues():
    # Graded poles: the smallest eigenvalues are far below eps * ||A||.
    d = np.array([1e-18, 1e-12, 1e-6, 1.0, 3.0])
    z = np.array([1e-9, 1e-6, 1e-3, 0.5, 0.25])
    rho = 1.0
    truth = true_rank_one_eigenvalues(d, z, rho, digits=80)
    w, v = sorvenat.eig(d, z, rho, accurate=True)
    n = len(d)
    for computed, exact in zip(w, truth):
        assert abs(computed - exact) <= 10 * n * EPS * abs(exact)
    a = rank_one_matrix(d, z, rho)
    assert np.max(np.abs(v.T @ v - np.eye(n))) <= 10 * n * EPS
    assert np.max(np.abs(a @ v - v * w)) <= 10 * n * EPS * 4.0
    assert same_bits(sorvenat.eig(d, z, rho, accurate=True, eigvals_only=True), w)


@pytest.mark.parametrize("accurate", [False, True])
@pytest.mark.parametrize("threads", [None, 1, 3])
def test_each_page_the_bits_of_its_own_call(accurate, threads):
    rng = np.random.default_rng(7)
    d = rng.standard_normal((2, 5, 11))
    z = rng.standard_normal((2, 5, 11))
    z[1, 2, ::2] = 0.0
    rho = rng.standard_normal((2, 5))
    w, v = sorvenat.eig(d, z, rho, accurate=accurate, threads=threads)
    assert w.shape == (2, 5, 11) and v.shape == (2, 5, 11, 11)
    for i in range(2):
        for j in range(5):
            wi, vi = sorvenat.eig(d[i, j], z[i, j], rho[i, j], accurate=accurate)
            assert same_bits(w[i, j], wi) and same_bits(v[i, j], vi)
    values = sorvenat.eig(d, z, 0.5, accurate=accurate, eigvals_only=True, threads=threads)
    assert same_bits(values[1, 3], sorvenat.eig(d[1, 3], z[1, 3], 0.5, eigvals_only=True,
                                                accurate=accurate))


def test_many_pages_over_the_threads():
    rng = np.random.default_rng(3)
    d = rng.standard_normal((3000, 16))
    z = rng.standard_normal((3000, 16))
    w = sorvenat.eig(d, z, 1.5, eigvals_only=True)
    serial = sorvenat.eig(d, z, 1.5, eigvals_only=True, threads=1)
    assert same_bits(w, serial)
    for k in (0, 1234, 2999):
        assert same_bits(w[k], sorvenat.eig(d[k], z[k], 1.5, eigvals_only=True))


@pytest.mark.parametrize("accurate", [False, True])
@pytest.mark.parametrize("n", [0, 1, 3, 40])
def test_bits_of_the_c_function(capi, accurate, n):
    rng = np.random.default_rng(n + 100)
    d = rng.standard_normal(n)
    z = rng.standard_normal(n)
    lam, q = capi.eig(d, z, -0.8, accurate=accurate)
    w, v = sorvenat.eig(d, z, -0.8, accurate=accurate)
    assert same_bits(w, lam) and same_bits(v, q)
    lam, _ = capi.eig(d, z, -0.8, vectors=False, accurate=accurate)
    assert same_bits(sorvenat.eig(d, z, -0.8, accurate=accurate, eigvals_only=True), lam)


def test_inputs_as_numpy_converts_them_and_left_unchanged():
    rng = np.random.default_rng(11)
    base = rng.standard_normal((6, 20))
    d64 = base[0, ::2].copy()
    z64 = base[1, ::2].copy()
    reference = sorvenat.eig(d64, z64, 2.0)
    forms = [
        (list(d64), list(z64), 2),                      # lists, an int rho
        (base[0, ::2], base[1, ::2], np.float32(2.0)),   # strided views
        (d64[::-1][::-1], z64, np.array(2.0)),           # negative strides, 0-d rho
        (d64, z64, np.array([2.0])),                     # one value in a vector
    ]
    for d, z, rho in forms:
        before = [np.array(x, copy=True) for x in (d, z)]
        w, v = sorvenat.eig(d, z, rho)
        assert same_bits(w, reference[0]) and same_bits(v, reference[1])
        assert all(same_bits(b, x) for b, x in zip(before, (d, z)))
    # float32 and integers: the values NumPy gives them in float64.
    d32 = d64.astype(np.float32)
    assert same_bits(sorvenat.eig(d32, z64, 2.0)[0], sorvenat.eig(d32.astype(float), z64, 2.0)[0])
    di = np.arange(10)
    assert same_bits(sorvenat.eig(di, z64, 2.0)[0], sorvenat.eig(di.astype(float), z64, 2.0)[0])
    # Fortran-ordered stacks: each page is still d[k].
    df = np.asfortranarray(base[:3])
    zf = np.asfortranarray(base[3:])
    w = sorvenat.eig(df, zf, 1.0, eigvals_only=True)
    assert same_bits(w[2], sorvenat.eig(base[2], base[5], 1.0, eigvals_only=True))


def test_outputs_are_new_float64_arrays():
    d = np.array([3.0, 1.0, 2.0])
    w, v = sorvenat.eig(d, d, 1.0)
    assert w.dtype == np.float64 and v.dtype == np.float64
    assert w.flags.writeable and v.flags.writeable
    assert not np.shares_memory(w, d) and not np.shares_memory(v, d)
    assert v.flags.f_contiguous  # each page's columns contiguous


@pytest.mark.parametrize("shape", [(0,), (4, 0), (0, 3)])
def test_empty_problems(shape):
    d = np.zeros(shape)
    w, v = sorvenat.eig(d, d, 1.0)
    assert w.shape == shape and v.shape == shape + (shape[-1],)


@pytest.mark.parametrize("vectors", [False, True])
def test_thread_counts_of_one_large_problem_give_the_same_bits(vectors):
    rng = np.random.default_rng(9)
    d = rng.standard_normal(700)
    z = rng.standard_normal(700)
    results = [sorvenat.eig(d, z, 0.3, eigvals_only=not vectors, threads=t) for t in (1, 4, None)]
    for other in results[1:]:
        if vectors:
            assert same_bits(other[0], results[0][0]) and same_bits(other[1], results[0][1])
        else:
            assert same_bits(other, results[0])


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="libm's fesetround by ctypes")
@pytest.mark.parametrize("rounding", [0x400, 0x800, 0xC00])  # x86: down, up, toward zero
def test_the_callers_rounding_gives_the_default_bits_and_is_kept(rounding):
    libm = ctypes.CDLL(ctypes.util.find_library("m"))
    rng = np.random.default_rng(7)
    d, z = rng.standard_normal(300), rng.standard_normal(300)
    lam, q = sorvenat.eig(d, z, 0.7)
    assert libm.fesetround(rounding) == 0
    try:
        lam_r, q_r = sorvenat.eig(d, z, 0.7)
        assert libm.fegetround() == rounding
    finally:
        libm.fesetround(0)
    assert same_bits(lam_r, lam) and same_bits(q_r, q)
