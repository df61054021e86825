"""sorvenat.svd_update, svd_insert, svd_delete: the new matrix held by the
results (their accuracy against the truth is tests/svd's, in C++), the
shapes NumPy's svd gives, and every bad input refused with its identifier."""

import numpy as np
import pytest

import sorvenat
from conftest import EPS, householder_basis


def start(m, n, r, seed):
    rng = np.random.default_rng(seed)
    u = householder_basis(m, rng)[:, :r]
    vh = householder_basis(n, rng)[:, :r].T
    s = np.sort(rng.uniform(0.5, 2.0, r))[::-1]
    return u, s, vh, rng


def check(result, expected, tolerance):
    u, s, vh = result
    assert u.shape == (expected.shape[0], s.size) and vh.shape == (s.size, expected.shape[1])
    assert np.all(np.diff(s) <= 0)
    assert np.max(np.abs((u * s) @ vh - expected)) <= tolerance
    eye = np.eye(s.size)
    assert np.max(np.abs(u.T @ u - eye)) <= 10 * max(expected.shape) * EPS
    assert np.max(np.abs(vh @ vh.T - eye)) <= 10 * max(expected.shape) * EPS


@pytest.mark.parametrize("m,n,r", [(9, 6, 3), (6, 6, 6), (5, 8, 5)])
def test_changes_hold_the_new_matrix(m, n, r):
    u, s, vh, rng = start(m, n, r, m * 100 + n * 10 + r)
    a = (u * s) @ vh
    tolerance = 10 * max(m, n) * EPS * 4
    x = rng.standard_normal(m)
    check(sorvenat.svd_insert(u, s, vh, x, index=2), np.insert(a, 2, x, axis=1), tolerance)
    y = rng.standard_normal(n)
    check(sorvenat.svd_insert(u, s, vh, y, axis=0), np.vstack([a, y]), tolerance)
    check(sorvenat.svd_delete(u, s, vh, 1), np.delete(a, 1, axis=1), tolerance)
    check(sorvenat.svd_delete(u, s, vh, m - 1, axis=0), np.delete(a, m - 1, axis=0), tolerance)
    check(sorvenat.svd_update(u, s, vh, x, y), a + np.outer(x, y), tolerance * 4)
    kept = sorvenat.svd_update(u, s, vh, x, y, rank=2, threads=2)
    assert kept[1].shape == (2,)
    assert kept[1][0] == sorvenat.svd_update(u, s, vh, x, y)[1][0]


def test_bad_inputs_have_their_identifiers():
    u, s, vh, rng = start(7, 5, 3, 1)
    x = rng.standard_normal(7)
    nan_u = u.copy()
    nan_u[2, 1] = np.nan
    cases = [
        (lambda: sorvenat.svd_insert(u, s[:2], vh, x), "sorvenat:sizeMismatch"),
        (lambda: sorvenat.svd_insert(u, s, vh, x[:5]), "sorvenat:sizeMismatch"),
        (lambda: sorvenat.svd_insert(u, s, vh, x, axis=2), "sorvenat:badOption"),
        (lambda: sorvenat.svd_insert(u, s, vh, x, index=6), "sorvenat:indexOutOfRange"),
        (lambda: sorvenat.svd_delete(u, s, vh, 5), "sorvenat:indexOutOfRange"),
        (lambda: sorvenat.svd_delete(u, s, vh, 0, rank=4), "sorvenat:rankOutOfRange"),
        (lambda: sorvenat.svd_update(nan_u, s, vh, x, x[:5]), "sorvenat:notFinite"),
        (lambda: sorvenat.svd_update(u, -s, vh, x, x[:5]), "sorvenat:negativeSingularValue"),
        (lambda: sorvenat.svd_update(2 * u, s, vh, x, x[:5]), "sorvenat:notOrthonormal"),
        (lambda: sorvenat.svd_insert(u + 0j, s, vh, x), "sorvenat:notRealFullDouble"),
    ]
    for call, identifier in cases:
        with pytest.raises(sorvenat.SorvenatError) as raised:
            call()
        assert raised.value.identifier == identifier
