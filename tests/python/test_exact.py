"""sorvenat.exact: the three-argument computation, the same bits as the C
function sorvenat_exact, page by page."""

import numpy as np
import pytest

import sorvenat
from conftest import EPS, rank_one_matrix, same_bits, true_eigenvalues


@pytest.mark.parametrize("n", [1, 2, 3, 25])
def test_bits_of_the_c_function_and_its_bounds(capi, n):
    rng = np.random.default_rng(n)
    d = np.sort(rng.standard_normal(n)) + np.arange(n)  # strictly ascending
    z = rng.uniform(0.1, 1.0, n)
    lam, q = capi.exact(d, z, 0.9)
    w, v = sorvenat.exact(d, z, 0.9)
    assert same_bits(w, lam) and same_bits(v, q)
    assert same_bits(sorvenat.exact(d, z, 0.9, eigvals_only=True), capi.exact(d, z, 0.9, False)[0])
    a = rank_one_matrix(d, z, 0.9)
    norm_a = np.max(np.abs(d)) + 0.9 * np.sum(z * z)
    assert np.max(np.abs(w - true_eigenvalues(a))) <= 16 * EPS * norm_a
    # Columns not normalised (n >= 3): each an eigenvector all the same.
    scale = np.sqrt(np.sum(v * v, axis=0))
    assert np.max(np.abs(a @ v - v * w) / scale) <= 10 * n * EPS * norm_a


def test_pages_the_bits_of_single_calls():
    rng = np.random.default_rng(2)
    d = np.sort(rng.standard_normal((4, 6)), axis=-1)
    z = rng.uniform(0.5, 1.0, (4, 6))
    rho = rng.uniform(0.5, 2.0, 4)
    w, v = sorvenat.exact(d, z, rho)
    for k in range(4):
        wk, vk = sorvenat.exact(d[k], z[k], rho[k])
        assert same_bits(w[k], wk) and same_bits(v[k], vk)
