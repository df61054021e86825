"""sorvenat.arrow_eig and the Hermitian problems (a complex z in eig and
arrow_eig): accuracy against mpmath truth of the exact matrix, the bits of
the real problem with abs(z), the pages, and the same bits as the C
functions."""

import mpmath
import numpy as np
import pytest

import sorvenat
from conftest import EPS, arrowhead_matrix, same_bits, true_eigenvalues


def arrow_family(name, n, rng):
    """d, z, alpha of the arrowhead families the bounds must hold for."""
    d = rng.standard_normal(n)  # unsorted
    z = rng.standard_normal(n)
    if name == "random":
        return d, z, 0.3
    if name == "zero_weights":
        z[::2] = 0.0
        return d, z, -0.7
    if name == "equal_poles":
        d[: (n + 1) // 2] = 0.75
        return d, z, 1.1
    if name == "alpha_below":
        return d, z, -50.0
    if name == "alpha_above":
        return d, 1e-3 * z, 40.0
    if name == "alpha_on_a_pole":
        return d, z, float(d[n // 2]) if n else 0.0
    if name == "close_poles":
        return 1.0 + 1e-14 * rng.permutation(n), z, 1.0
    if name == "no_border":
        return d, 0.0 * z, 0.25
    raise ValueError(name)


ARROW_FAMILIES = ["random", "zero_weights", "equal_poles", "alpha_below", "alpha_above",
                  "alpha_on_a_pole", "close_poles", "no_border"]


def arrow_norm(d, z, alpha):
    return max(np.max(np.abs(d), initial=0.0), abs(alpha)) + np.sqrt(np.sum(np.abs(z) ** 2))


def check_pairs(a, w, v, norm_a):
    """Ascending w, unitary v and residuals within the documented bounds."""
    order = a.shape[0]
    assert np.all(np.diff(w) >= 0)
    residual = np.sqrt(np.sum(np.abs(a @ v - v * w) ** 2, axis=0))
    assert np.max(residual) <= 10 * order * EPS * norm_a
    assert np.max(np.abs(v.conj().T @ v - np.eye(order))) <= 10 * order * EPS


@pytest.mark.parametrize("name", ARROW_FAMILIES)
@pytest.mark.parametrize("n", [0, 1, 2, 9, 24])
def test_arrow_bounds_against_truth(name, n):
    rng = np.random.default_rng(n * 17 + len(name))
    d, z, alpha = arrow_family(name, n, rng)
    before = (d.copy(), z.copy())
    w, v = sorvenat.arrow_eig(d, z, alpha)
    assert w.shape == (n + 1,) and v.shape == (n + 1, n + 1)
    a = arrowhead_matrix(d, z, alpha)
    norm_a = arrow_norm(d, z, alpha)
    assert np.max(np.abs(w - true_eigenvalues(a))) <= 16 * EPS * norm_a
    check_pairs(a, w, v, norm_a)
    assert same_bits(sorvenat.arrow_eig(d, z, alpha, eigvals_only=True), w)
    assert same_bits(before[0], d) and same_bits(before[1], z)


def true_arrow_eigenpairs(d, z, alpha, digits):
    """mpmath eigenvalues of the exact arrowhead and the unit vectors
    [z / (d - lambda); -1] / norm of each (every eigenvalue simple, z != 0)."""
    with mpmath.workdps(digits):
        m = mpmath.matrix(arrowhead_matrix(d, z, alpha).tolist())
        values = sorted(mpmath.eigsy(m, eigvals_only=True))
        vectors = []
        for lam in values:
            x = [mpmath.mpf(zi) / (mpmath.mpf(di) - lam) for di, zi in zip(d, z)] + [-1]
            length = mpmath.sqrt(sum(t * t for t in x))
            vectors.append([t / length for t in x])
        return values, vectors


def test_accurate_keeps_the_digits_of_a_graded_arrowhead():
    # Graded poles and border: the smallest eigenvalues far below eps ||A||.
    d = np.array([1e-18, -1e-12, 1e-6, 1.0, 3.0])
    z = np.array([1e-10, 1e-7, -1e-4, 0.5, 0.25])
    alpha = 0.0
    values, vectors = true_arrow_eigenpairs(d, z, alpha, digits=90)
    order = d.size + 1
    w, v = sorvenat.arrow_eig(d, z, alpha, accurate=True)
    for j, (computed, exact) in enumerate(zip(w, values)):
        assert abs(computed - exact) <= 10 * order * EPS * abs(exact), j
        sign = np.sign(v[-1, j]) * -1.0  # the truth's last entry is negative
        for i in range(order):
            entry = vectors[j][i]
            assert abs(sign * v[i, j] - entry) <= 20 * order * EPS * abs(entry), (i, j)
    # The normwise vectors do not keep them: the case is graded enough.
    _, v_normwise = sorvenat.arrow_eig(d, z, alpha)
    worst = max(abs(abs(v_normwise[i, j]) - abs(vectors[j][i])) / abs(vectors[j][i])
                for j in range(order) for i in range(order))
    assert worst > 1e-8
    assert same_bits(sorvenat.arrow_eig(d, z, alpha, accurate=True, eigvals_only=True), w)


def hermitian_case(n, rng):
    d = rng.standard_normal(n)
    z = rng.standard_normal(n) + 1j * rng.standard_normal(n)
    z[1::4] = 0.0
    z[2::4] = z[2::4].real  # real entries among the complex ones
    return d, z


@pytest.mark.parametrize("accurate", [False, True])
@pytest.mark.parametrize("n", [1, 2, 13])
def test_complex_z_is_the_real_problem_with_its_moduli(accurate, n):
    rng = np.random.default_rng(40 + n)
    d, z = hermitian_case(n, rng)
    before = z.copy()
    moduli = np.hypot(z.real, z.imag)  # libm's hypot, as the library takes them (not np.abs)
    for scalar in (0.6, -1.4):
        w, v = sorvenat.arrow_eig(d, z, scalar, accurate=accurate)
        assert v.dtype == np.complex128 and w.dtype == np.float64
        assert same_bits(w, sorvenat.arrow_eig(d, moduli, scalar, accurate=accurate)[0])
        check_pairs(arrowhead_matrix(d, z, scalar), w, v, arrow_norm(d, z, scalar))

        w, v = sorvenat.eig(d, z, scalar, accurate=accurate)
        assert v.dtype == np.complex128 and v.shape == (n, n)
        assert same_bits(w, sorvenat.eig(d, moduli, scalar, accurate=accurate)[0])
        a = np.diag(d) + scalar * np.outer(z, z.conj())
        check_pairs(a, w, v, np.max(np.abs(d)) + abs(scalar) * np.sum(moduli ** 2))
        assert same_bits(sorvenat.eig(d, z, scalar, accurate=accurate, eigvals_only=True), w)
    assert np.array_equal(before, z)


def test_complex_dtypes_convert_as_numpy_converts_them():
    rng = np.random.default_rng(5)
    d, z = hermitian_case(9, rng)
    z64 = z.astype(np.complex64)
    for f in (sorvenat.eig, sorvenat.arrow_eig):
        w, v = f(d, z64, 0.5)
        w128, v128 = f(d, z64.astype(np.complex128), 0.5)
        assert same_bits(w, w128) and np.array_equal(v, v128)
        # A list of Python complex numbers and a strided view.
        assert same_bits(f(list(d), list(z), 0.5)[0], f(d, z, 0.5)[0])
        wide = np.repeat(z, 2)
        assert same_bits(f(d, wide[::2], 0.5)[0], f(d, z, 0.5)[0])


@pytest.mark.parametrize("complex_z", [False, True])
@pytest.mark.parametrize("threads", [None, 1, 3])
def test_each_page_the_bits_of_its_own_call(complex_z, threads):
    rng = np.random.default_rng(8)
    d = rng.standard_normal((2, 3, 7))
    z = rng.standard_normal((2, 3, 7))
    if complex_z:
        z = z + 1j * rng.standard_normal((2, 3, 7))
    z[1, 2, ::3] = 0.0
    alpha = rng.standard_normal((2, 3))
    for accurate in (False, True):
        w, v = sorvenat.arrow_eig(d, z, alpha, accurate=accurate, threads=threads)
        assert w.shape == (2, 3, 8) and v.shape == (2, 3, 8, 8)
        for i in range(2):
            for j in range(3):
                wi, vi = sorvenat.arrow_eig(d[i, j], z[i, j], alpha[i, j], accurate=accurate)
                assert same_bits(w[i, j], wi) and np.array_equal(v[i, j], vi)
        values = sorvenat.arrow_eig(d, z, -0.5, accurate=accurate, eigvals_only=True,
                                    threads=threads)
        assert values.shape == (2, 3, 8)
        assert same_bits(values[1, 0], sorvenat.arrow_eig(d[1, 0], z[1, 0], -0.5,
                                                          accurate=accurate, eigvals_only=True))


@pytest.mark.parametrize("shape", [(0,), (3, 0), (0, 4)])
def test_empty_borders_and_no_pages(shape):
    d = np.zeros(shape)
    alpha = np.arange(1.0, 1.0 + np.prod(shape[:-1], dtype=int)).reshape(shape[:-1])
    w, v = sorvenat.arrow_eig(d, d, alpha if alpha.size else 2.0)
    order = shape[-1] + 1
    assert w.shape == shape[:-1] + (order,) and v.shape == shape[:-1] + (order, order)
    if shape[-1] == 0 and w.size:
        assert same_bits(w[..., 0], alpha) and np.all(v == 1.0)


def test_one_large_problem_same_bits_for_every_thread_count():
    rng = np.random.default_rng(12)
    d, z = hermitian_case(500, rng)
    for zz in (z.real, z):
        results = [sorvenat.arrow_eig(d, zz, 0.1, threads=t) for t in (1, 4, None)]
        for w, v in results[1:]:
            assert same_bits(w, results[0][0]) and np.array_equal(v, results[0][1])


@pytest.mark.parametrize("accurate", [False, True])
@pytest.mark.parametrize("n", [0, 3, 30])
def test_bits_of_the_c_functions(capi, accurate, n):
    rng = np.random.default_rng(n + 300)
    d, z = hermitian_case(n, rng)
    suffix = "_accurate" if accurate else ""
    calls = [
        ("sorvenat_arrow" + suffix, sorvenat.arrow_eig, z.real, n + 1),
        ("sorvenat_arrow_complex" + suffix, sorvenat.arrow_eig, z, n + 1),
        ("sorvenat_eig_complex" + suffix, sorvenat.eig, z, n),
    ]
    for name, f, weights, order in calls:
        lam, q = capi.hermitian(name, d, weights, -0.3, order, True)
        w, v = f(d, weights, -0.3, accurate=accurate)
        assert same_bits(w, lam) and np.array_equal(v, q), name
        assert v.dtype == q.dtype
        lam, _ = capi.hermitian(name, d, weights, -0.3, order, False)
        assert same_bits(f(d, weights, -0.3, accurate=accurate, eigvals_only=True), lam), name
