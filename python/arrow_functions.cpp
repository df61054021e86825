// sorvenat.arrow_eig: arrowhead_eig (arrow/arrowhead_eig.h), or
// hermitian_arrowhead_eig (arrow/hermitian_eig.h) for a complex z, over
// stacks of problems, behind the checks sorvenat.eig makes, in its order.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <span>

#include "arrow/arrowhead_eig.h"
#include "arrow/hermitian_eig.h"
#include "python/call.h"
#include "python/errors.h"
#include "python/functions.h"
#include "python/paged_inputs.h"
#include "python/paged_solve.h"

namespace sorvenat::python {
namespace {

// The opening signature and the "--" line follow CPython's text-signature form. Names, order and
// defaults are repeated by hand in add_arrow_functions, and nothing compares the two, so change
// them together.
constexpr const char kArrowEigDoc[] =
    R"doc(arrow_eig(d, z, alpha, *, accurate=False, eigvals_only=False, threads=None)
--

Eigenvalues and eigenvectors of the arrowhead ``A = [[diag(d), z], [z^H, alpha]]``.

The symmetric (z real) or Hermitian (z complex) matrix of order n + 1 whose
leading n-by-n block is ``diag(d)``, whose last column is ``[z, alpha]`` and
last row its conjugate transpose, for any finite real ``d`` (any order,
repeats allowed), ``z`` (zeros allowed) and real ``alpha``, in O(n^2)
operations.

Parameters
----------
d : array_like, shape (..., n)
    The leading diagonal: anything NumPy converts to float64, in any order or
    strides. A stack of shape (..., n) is a stack of problems ("pages"),
    solved at once and shared over the threads.
z : array_like, shape (..., n)
    The border: real as d, or complex (a complex dtype, converted to
    complex128), which makes ``A`` Hermitian.
alpha : float or array_like, shape (...)
    The last diagonal entry: one for every page, or one per page.
accurate : bool, optional
    Every eigenvalue, and every entry of every eigenvector of a simple
    eigenvalue, to full relative accuracy for the data as given. Default
    False: accuracy relative to ``||A||``.
eigvals_only : bool, optional
    Return only ``w`` (no (n+1)-by-(n+1) array is made). Default False.
threads : int or None, optional
    Threads of the call; None (default) is the library's default plan,
    which also honours the environment variable SORVENAT_NUM_THREADS.

Returns
-------
w : ndarray, shape (..., n + 1)
    The eigenvalues in ascending order.
v : ndarray, shape (..., n + 1, n + 1)
    Orthonormal eigenvectors as columns: ``v[..., :, j]`` belongs to
    ``w[..., j]``, row i < n to ``d[..., i]`` and row n to alpha; float64,
    or complex128 for a complex z (unitary). Not returned with
    ``eigvals_only=True``.

Raises
------
SorvenatError
    With ``.identifier``: ``sorvenat:notRealFullDouble`` (complex d or
    alpha, or non-numeric data), ``sorvenat:dNotVector`` (d a scalar),
    ``sorvenat:sizeMismatch`` (z not of d's shape), ``sorvenat:alphaEmpty``,
    ``sorvenat:alphaSizeMismatch`` (alpha neither a scalar nor of shape
    ``d.shape[:-1]``), ``sorvenat:notFinite``, ``sorvenat:orderTooLarge``
    (eigenvectors with n + 1 > 46340), ``sorvenat:rankOneOverflow`` (an
    ``abs(z[i])`` that overflows), ``sorvenat:invalidArgument`` (threads),
    ``sorvenat:outOfRange``, ``sorvenat:outOfMemory``,
    ``sorvenat:internalError``.

Notes
-----
With ``normA = max(max(abs(d)), abs(alpha)) + sqrt(sum(abs(z)**2))``: every
eigenvalue is within ``16 * eps * normA`` of the exact one,
``max(abs(v.conj().T @ v - I)) <= 10 * (n + 1) * eps``, and the residuals
``A @ v - v * w`` are within ``10 * (n + 1) * eps * normA``. For a complex z
the eigenvalues are the bits of the real problem with ``abs(z)``. The results
are the same bits as the C function ``sorvenat_arrow``
(``sorvenat_arrow_accurate``, ``sorvenat_arrow_complex``...) on every thread
count; each page of a stack the same bits as its own call. The GIL is
released while the computation runs.

Examples
--------
>>> import numpy as np, sorvenat
>>> d = np.array([1.0, 2.0, 3.0]); z = np.array([0.5, 0.5, 0.5])
>>> w, v = sorvenat.arrow_eig(d, z, 0.0)
>>> A = np.block([[np.diag(d), z[:, None]], [z[None, :], np.zeros((1, 1))]])
>>> bool(np.allclose(A @ v, v * w))
True
>>> sorvenat.arrow_eig(np.ones((100, 8)), np.ones((100, 8)), 2.0, eigvals_only=True).shape
(100, 9)
)doc";

// The first |z_i| that overflows, before any page is solved: the Hermitian
// problem is the real one with these moduli.
void check_moduli(const PagedInputs& in) {
  // Runs over all pages as one flat C-order sequence, so the first hit is the lowest index of the
  // whole stack. It reads only the complex array, hence the test of in.complex at the call.
  const std::int64_t count = in.pages * in.n;
  const std::complex<double>* z = in.zc.data();
  for (std::int64_t i = 0; i < count; ++i) {
    // Finite parts can still have an infinite modulus: 1.5e308 in both gives about 2.1e308, beyond
    // the largest double. hypot avoids overflow on the way, so 1e200 in both passes with about
    // 1.4e200 although the squares would overflow. A NaN or infinite part would also fail this
    // test and be reported as an overflow.
    if (std::isfinite(std::hypot(z[i].real(), z[i].imag()))) continue;
    // element_text splits the flat position into page and entry: for z of shape (100, 8), i = 17
    // gives 17 % 8 = 1 and 17 / 8 = 2, so the message names abs(z[2, 1]).
    fail("sorvenat:rankOneOverflow",
         "abs(" + element_text("z", shape_of(in.zc), i) +
             ") overflows; expected weights whose moduli are finite doubles.");
  }
}

// The order of the steps decides which error a caller with several bad arguments sees, so moving a
// check changes behaviour. The handles are borrowed references, valid because the caller holds the
// arguments for the length of the call.
py::object arrow_eig(py::handle d, py::handle z, py::handle alpha, bool accurate, bool eigvals_only,
                     py::handle threads) {
  // threads is dealt with before the arrays are touched, so an error raised here comes ahead of
  // any about d, z or alpha.
  const CallContext context = call_context(threads);
  const PagedInputs in = paged_inputs(d, z, alpha, kArrowheadForm);
  // The limit concerns the (n+1)-by-(n+1) eigenvector pages; with eigvals_only none are made, so
  // larger orders are let through.
  if (!eigvals_only) check_order_with_vectors(in);
  // The normwise bound scales with the whole matrix: at normA = 1e10, 16 * eps * normA is about
  // 3.6e-5, so an eigenvalue near 1e-8 may have no correct digit. kRelative is the choice when
  // such small eigenvalues matter.
  const EigAccuracy accuracy = accurate ? EigAccuracy::kRelative : EigAccuracy::kNormwise;
  if (in.complex) check_moduli(in);
  // Both solvers are handed over whatever z is; the choice between the real and the Hermitian one
  // is made inside the call.
  return solve_weighted_stack(context, in, eigvals_only, accuracy, arrowhead_eig,
                              hermitian_arrowhead_eig);
}

}  // namespace

void add_arrow_functions(py::module_& m) {
  // d, z, alpha and threads are bound as plain handles, so pybind11 converts none of them and bad
  // values reach the checks in arrow_eig. Everything after alpha is keyword-only: a fourth
  // positional argument raises TypeError. No call guard releases the GIL here, because arrow_eig
  // works on Python objects from its first line.
  m.def("arrow_eig", &arrow_eig, py::arg("d"), py::arg("z"), py::arg("alpha"), py::kw_only(),
        py::arg("accurate") = false, py::arg("eigvals_only") = false,
        py::arg("threads") = py::none(), kArrowEigDoc);
}

}  // namespace sorvenat::python
