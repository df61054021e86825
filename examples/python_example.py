"""sorvenat from Python: eig, accurate, arrowheads, complex z, update, pages
and errors.

    PYTHONPATH=build/release/python /usr/bin/python3 examples/python_example.py

(or with the package installed: /usr/bin/python3 examples/python_example.py)
"""

import numpy as np

import sorvenat

rng = np.random.default_rng(0)

# eig: A = diag(d) + rho z z' for any real d, z and rho, in O(n^2).
d = rng.standard_normal(6)
z = rng.standard_normal(6)
w, v = sorvenat.eig(d, z, -0.5)
A = np.diag(d) - 0.5 * np.outer(z, z)
print("eigenvalues:", w)
print("residual max|A v - v w|:", np.max(np.abs(A @ v - v * w)))
print("orthonormality max|v'v - I|:", np.max(np.abs(v.T @ v - np.eye(6))))

# accurate=True: tiny eigenvalues keep their digits.
d = np.array([1e-20, 1e-10, 1.0])
z = np.array([1e-10, 1e-5, 1.0])
print("accurate:", sorvenat.eig(d, z, 1.0, accurate=True, eigvals_only=True))

# arrow_eig: the arrowhead [[diag(d), z], [z^H, alpha]] of order n + 1; a
# complex z (in eig too) is the Hermitian problem, v complex.
d = rng.standard_normal(5)
zc = rng.standard_normal(5) + 1j * rng.standard_normal(5)
w, v = sorvenat.arrow_eig(d, zc, 0.5)
A = np.block([[np.diag(d), zc[:, None]], [zc.conj()[None, :], np.array([[0.5]])]])
print("arrowhead residual:", np.max(np.abs(A @ v - v * w)), v.dtype)

# update: the eigendecomposition of U0 diag(w0) U0' + sum_k rho_k v_k v_k'.
w0 = np.array([1.0, 2.0, 3.0, 4.0])
U0 = np.eye(4)
V = rng.standard_normal((4, 2))
w1, U1 = sorvenat.update(w0, U0, V, [0.3, -0.2])
B = U0 @ np.diag(w0) @ U0.T + 0.3 * np.outer(V[:, 0], V[:, 0]) - 0.2 * np.outer(V[:, 1], V[:, 1])
print("update residual:", np.max(np.abs(B @ U1 - U1 * w1)))

# Pages: a stack of 10000 problems of order 16 in one call, shared over the
# threads; each page the same bits as its own call.
D = rng.standard_normal((10000, 16))
Z = rng.standard_normal((10000, 16))
W = sorvenat.eig(D, Z, 1.0, eigvals_only=True)
print("pages:", W.shape, np.array_equal(W[42], sorvenat.eig(D[42], Z[42], 1.0, eigvals_only=True)))

# Errors: SorvenatError (a ValueError) with the identifier every interface
# of the library raises for the same data.
try:
    sorvenat.eig([1.0, np.nan], [1.0, 1.0], 1.0)
except sorvenat.SorvenatError as error:
    print("refused:", error.identifier, "-", error)
