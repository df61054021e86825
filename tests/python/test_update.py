"""sorvenat.update: accuracy against products and mpmath truth, the terms'
forms, and the same bits as the C function sorvenat_update."""

import numpy as np
import pytest

import sorvenat
from conftest import EPS, householder_basis, same_bits, true_eigenvalues


def updated_matrix(w0, u0, v, rho):
    v = np.reshape(v, (len(w0), -1))
    rho = np.broadcast_to(rho, (v.shape[1],))
    b = (u0 * w0) @ u0.T
    for c in range(v.shape[1]):
        b = b + rho[c] * np.outer(v[:, c], v[:, c])
    return b


@pytest.mark.parametrize("n,k", [(1, 1), (6, 1), (20, 1), (20, 3), (12, 0)])
def test_bounds_against_truth(n, k):
    rng = np.random.default_rng(n * 10 + k)
    w0 = rng.standard_normal(n)
    u0 = householder_basis(n, rng)
    v = rng.standard_normal((n, k))
    rho = rng.standard_normal(k)
    w, u = sorvenat.update(w0, u0, v, rho)
    b = updated_matrix(w0, u0, v, rho)
    norm_b = np.max(np.abs(w0)) + np.sum(np.abs(rho) * np.sum(v * v, axis=0))
    tolerance = 20 * n * EPS * norm_b * max(k, 1)
    assert np.all(np.diff(w) >= 0)
    assert np.max(np.abs(w - true_eigenvalues(b))) <= tolerance
    assert np.max(np.abs(b @ u - u * w)) <= tolerance
    assert np.max(np.abs(u.T @ u - np.eye(n))) <= 20 * n * EPS * max(k, 1)
    # Values only, k > 1 carries the later terms' weights instead of the
    # basis: other roundings, the same bounds.
    values = sorvenat.update(w0, u0, v, rho, eigvals_only=True)
    assert same_bits(values, w) if k <= 1 else np.max(np.abs(values - w)) <= tolerance


def test_no_terms_sorts_the_basis():
    w0 = np.array([3.0, 1.0, 2.0])
    u0 = np.eye(3)
    w, u = sorvenat.update(w0, u0, np.zeros((3, 0)), [])
    assert same_bits(w, [1.0, 2.0, 3.0]) and same_bits(u, u0[:, [1, 2, 0]])


@pytest.mark.parametrize("k", [1, 3])
def test_bits_of_the_c_function(capi, k):
    rng = np.random.default_rng(5 + k)
    n = 30
    w0 = rng.standard_normal(n)
    u0 = householder_basis(n, rng)
    v = rng.standard_normal((n, k))
    rho = rng.standard_normal(k)
    for vectors in (True, False):
        lam, q = capi.update(w0, u0, v, rho, vectors=vectors)
        if vectors:
            w, u = sorvenat.update(w0, u0, v, rho)
            assert same_bits(w, lam) and same_bits(u, q)
        else:
            assert same_bits(sorvenat.update(w0, u0, v, rho, eigvals_only=True), lam)


def test_forms_of_the_terms_and_threads():
    rng = np.random.default_rng(17)
    n = 15
    w0 = rng.standard_normal(n)
    u0 = householder_basis(n, rng)
    v = rng.standard_normal(n)
    reference = sorvenat.update(w0, u0, v[:, None], np.array([0.5]))
    forms = [
        (w0, u0, v, 0.5),
        (list(w0), u0.tolist(), list(v), 0.5),
        (w0, np.asfortranarray(u0), v, np.float32(0.5)),
    ]
    for form in forms:
        for threads in (None, 1, 4):
            w, u = sorvenat.update(*form, threads=threads)
            assert same_bits(w, reference[0]) and same_bits(u, reference[1])
    # One rho for every term: the same as that rho repeated.
    vv = rng.standard_normal((n, 2))
    assert same_bits(sorvenat.update(w0, u0, vv, 2.0)[1], sorvenat.update(w0, u0, vv, [2.0, 2.0])[1])
