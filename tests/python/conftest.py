"""Shared checks of the Python suite: bit comparisons, the C API through
ctypes, and high-precision truth from mpmath (never a system linear-algebra
library: the checks are NumPy products and mpmath)."""

import ctypes
import os

import mpmath
import numpy as np
import pytest

EPS = np.finfo(float).eps


def same_bits(a, b):
    """Equal shapes and every element the same bits (signed zeros included)."""
    a = np.ascontiguousarray(a, dtype=np.float64)
    b = np.ascontiguousarray(b, dtype=np.float64)
    return a.shape == b.shape and np.array_equal(a.view(np.uint64), b.view(np.uint64))


def rank_one_matrix(d, z, rho):
    d = np.asarray(d, float)
    z = np.asarray(z, float)
    return np.diag(d) + rho * np.outer(z, z)


def true_eigenvalues(a, digits=50):
    """The eigenvalues of the symmetric matrix a (doubles, taken exactly),
    ascending, from mpmath at `digits` digits."""
    with mpmath.workdps(digits):
        m = mpmath.matrix(a.tolist())
        values = mpmath.eigsy(m, eigvals_only=True)
        return np.array(sorted(float(x) for x in values))


def arrowhead_matrix(d, z, alpha):
    """[[diag(d), z], [z^H, alpha]] in NumPy (complex for a complex z)."""
    d = np.asarray(d, float)
    z = np.asarray(z)
    n = d.size
    a = np.zeros((n + 1, n + 1), np.result_type(z.dtype, float))
    a[:n, :n] = np.diag(d)
    a[:n, n] = z
    a[n, :n] = np.conj(z)
    a[n, n] = alpha
    return a


def true_rank_one_eigenvalues(d, z, rho, digits=50):
    """The same for diag(d) + rho z z', formed in mpmath from the data as given."""
    n = len(d)
    with mpmath.workdps(digits):
        m = mpmath.matrix(n, n)
        for i in range(n):
            for j in range(n):
                m[i, j] = mpmath.mpf(rho) * mpmath.mpf(z[i]) * mpmath.mpf(z[j])
            m[i, i] += mpmath.mpf(d[i])
        values = mpmath.eigsy(m, eigvals_only=True)
        return [mpmath.mpf(x) for x in sorted(values)]


class CApi:
    """The C functions of the build's shared library, on NumPy arrays."""

    def __init__(self, path):
        lib = ctypes.CDLL(path)
        p = ctypes.c_void_p
        n_t = ctypes.c_ssize_t
        for name in ("sorvenat_eig", "sorvenat_eig_accurate", "sorvenat_exact", "sorvenat_arrow",
                     "sorvenat_arrow_accurate", "sorvenat_eig_complex",
                     "sorvenat_eig_complex_accurate", "sorvenat_arrow_complex",
                     "sorvenat_arrow_complex_accurate"):
            f = getattr(lib, name)
            f.argtypes = [n_t, p, p, ctypes.c_double, p, p, n_t]
            f.restype = ctypes.c_int
        lib.sorvenat_update.argtypes = [n_t, n_t, p, p, n_t, p, n_t, p, p, p, n_t]
        lib.sorvenat_update.restype = ctypes.c_int
        lib.sorvenat_error_id.argtypes = [ctypes.c_int]
        lib.sorvenat_error_id.restype = ctypes.c_char_p
        self.lib = lib

    @staticmethod
    def _ptr(a):
        return a.ctypes.data if a.size else None

    def _finish(self, code, lam, q):
        if code != 0:
            raise RuntimeError(self.lib.sorvenat_error_id(code).decode())
        # q holds Q by columns: q[j, i] = Q(i, j).
        return lam, (None if q is None else q.T)

    def three(self, name, d, z, rho, vectors):
        d = np.ascontiguousarray(d, float)
        z = np.ascontiguousarray(z, float)
        n = d.size
        lam = np.empty(n)
        q = np.empty((n, n)) if vectors else None
        code = getattr(self.lib, name)(
            n, self._ptr(d), self._ptr(z), float(rho), self._ptr(lam),
            None if q is None else self._ptr(q), max(1, n))
        return self._finish(code, lam, q)

    def eig(self, d, z, rho, vectors=True, accurate=False):
        name = "sorvenat_eig_accurate" if accurate else "sorvenat_eig"
        return self.three(name, d, z, rho, vectors)

    def exact(self, d, z, rho, vectors=True):
        return self.three("sorvenat_exact", d, z, rho, vectors)

    def hermitian(self, name, d, z, scalar, order, vectors):
        """The arrowhead or complex functions: order n or n + 1, z complex or
        real as the name says, Q complex with a complex z."""
        d = np.ascontiguousarray(d, float)
        complex_z = "complex" in name
        z = np.ascontiguousarray(z, complex if complex_z else float)
        lam = np.empty(order)
        q = np.empty((order, order), complex if complex_z else float) if vectors else None
        code = getattr(self.lib, name)(
            d.size, self._ptr(d), self._ptr(z), float(scalar), self._ptr(lam),
            None if q is None else self._ptr(q), max(1, order))
        return self._finish(code, lam, q)

    def update(self, w0, u0, v, rho, vectors=True):
        w0 = np.ascontiguousarray(w0, float)
        n = w0.size
        u0 = np.asfortranarray(u0, float)
        v = np.asfortranarray(np.reshape(v, (n, -1)), float)
        k = v.shape[1]
        rho = np.ascontiguousarray(np.broadcast_to(rho, (k,)), float)
        lam = np.empty(n)
        q = np.empty((n, n)) if vectors else None
        code = self.lib.sorvenat_update(
            n, k, self._ptr(w0), self._ptr(u0), max(1, n), self._ptr(v), max(1, n),
            self._ptr(rho), self._ptr(lam), None if q is None else self._ptr(q), max(1, n))
        return self._finish(code, lam, q)


@pytest.fixture(scope="session")
def capi():
    path = os.environ.get("SORVENAT_C_LIBRARY")
    if not path:
        pytest.skip("SORVENAT_C_LIBRARY names the build's libsorvenat (ctest sets it)")
    return CApi(path)


@pytest.fixture(scope="session")
def source_dir():
    path = os.environ.get("SORVENAT_SOURCE_DIR")
    if not path:
        pytest.skip("SORVENAT_SOURCE_DIR names the repository (ctest sets it)")
    return path


def householder_basis(n, rng, reflections=3):
    """An orthonormal n-by-n basis as a product of reflections I - 2 u u'/u'u
    (orthonormal by construction, to rounding)."""
    u_basis = np.eye(n)
    for _ in range(reflections):
        u = rng.standard_normal(n)
        u_basis = u_basis - 2.0 * np.outer(u_basis @ u, u) / (u @ u)
    return u_basis
