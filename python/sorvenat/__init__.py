"""Eigenproblems of diagonal plus rank-one matrices, in O(n^2).

Functions
---------
eig
    Eigenvalues and eigenvectors of ``diag(d) + rho * outer(z, z.conj())``,
    for any real data (z real or complex), singly or in stacks.
arrow_eig
    The same for the arrowhead ``[[diag(d), z], [z^H, alpha]]``.
exact
    The three-argument computation for strict data, to its bits.
update
    The eigendecomposition of ``U0 @ diag(w0) @ U0.T`` plus rank-one terms.
svd_update, svd_insert, svd_delete
    The SVD after a rank-one term, or a row or column inserted or removed,
    from the SVD ``U, s, Vh`` one holds.

Every refused input raises `SorvenatError`, whose ``identifier`` names the
cause as every interface of the library does (``'sorvenat:notFinite'``).
"""

from ._sorvenat import (
    SorvenatError,
    __version__,
    arrow_eig,
    eig,
    exact,
    svd_delete,
    svd_insert,
    svd_update,
    update,
)

__all__ = [
    "SorvenatError",
    "__version__",
    "arrow_eig",
    "eig",
    "exact",
    "svd_delete",
    "svd_insert",
    "svd_update",
    "update",
]


def _rebuilt_error(message, identifier):
    error = SorvenatError(message)
    error.identifier = identifier
    return error


# Pickled with its identifier, so that an error raised in a worker process
# (multiprocessing, concurrent.futures) arrives whole.
SorvenatError.__reduce__ = lambda self: (_rebuilt_error, (str(self), self.identifier))
