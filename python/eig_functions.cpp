// sorvenat.eig and sorvenat.exact: rank_one_eig (eig/rank_one_eig.h), or
// hermitian_eig (arrow/hermitian_eig.h) for a complex z, and the
// three-argument computation (guard/exact_eig.h) over stacks of problems,
// behind the checks the MATLAB functions make, in their order.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "arrow/hermitian_eig.h"
#include "contract/data_checks.h"
#include "eig/rank_one_eig.h"
#include "guard/exact_eig.h"
#include "python/call.h"
#include "python/errors.h"
#include "python/functions.h"
#include "python/paged_inputs.h"
#include "python/paged_solve.h"

namespace sorvenat::python {
namespace {

// The text has to begin right after the raw string opens, as the signature is taken from the first
// line up to the line of two dashes. Its names, order and defaults must be kept equal to the
// py::arg list in add_eig_functions; the compiler compares nothing between the two.
constexpr const char kEigDoc[] =
    R"doc(eig(d, z, rho, *, accurate=False, eigvals_only=False, threads=None)
--

Eigenvalues and eigenvectors of ``A = diag(d) + rho * outer(z, z.conj())``.

For any finite real ``d`` (any order, repeats allowed), ``z`` (zeros
allowed; real, or complex for the Hermitian problem) and real ``rho`` (any
sign, 0 included), in O(n^2) operations.

Parameters
----------
d : array_like, shape (..., n)
    The diagonal: anything NumPy converts to float64, in any order or
    strides. A stack of shape (..., n) is a stack of problems ("pages"),
    solved at once and shared over the threads.
z : array_like, shape (..., n)
    The rank-one vector: real as d, or complex (a complex dtype, converted
    to complex128), which makes ``A`` Hermitian.
rho : float or array_like, shape (...)
    The weight of the rank-one term: one for every page, or one per page.
accurate : bool, optional
    Every eigenvalue, and every entry of every eigenvector, to full relative
    accuracy for the data as given (a tiny eigenvalue keeps its digits), at
    about twice the cost. Default False: accuracy relative to ``||A||``.
eigvals_only : bool, optional
    Return only ``w`` (no n-by-n array is made). Default False.
threads : int or None, optional
    Threads of the call; None (default) is the library's default plan,
    which also honours the environment variable SORVENAT_NUM_THREADS.

Returns
-------
w : ndarray, shape (..., n)
    The eigenvalues in ascending order.
v : ndarray, shape (..., n, n)
    Orthonormal eigenvectors as columns: ``v[..., :, j]`` belongs to
    ``w[..., j]``, row i to ``d[..., i]``; float64, or complex128 for a
    complex z (unitary: ``v.conj().T @ v = I``). Not returned with
    ``eigvals_only=True``.

Raises
------
SorvenatError
    With ``.identifier``: ``sorvenat:notRealFullDouble`` (complex d or rho,
    or non-numeric data), ``sorvenat:dNotVector`` (d a scalar),
    ``sorvenat:sizeMismatch`` (z not of d's shape), ``sorvenat:rhoEmpty``,
    ``sorvenat:rhoSizeMismatch`` (rho neither a scalar nor of shape
    ``d.shape[:-1]``), ``sorvenat:notFinite``, ``sorvenat:orderTooLarge``
    (eigenvectors with n > 46340), ``sorvenat:rankOneOverflow``
    (``abs(rho) * sum(z**2)`` overflows), ``sorvenat:invalidArgument``
    (threads), ``sorvenat:outOfRange``, ``sorvenat:outOfMemory``,
    ``sorvenat:internalError``.

Notes
-----
With ``normA = max(abs(d)) + abs(rho) * sum(abs(z)**2)``: every eigenvalue
is within ``16 * eps * normA`` of the exact one, ``max(abs(v.conj().T @ v -
I)) <= 10 * n * eps``, and the residuals ``A @ v - v * w`` are within ``10 *
n * eps * normA``. For a complex z the eigenvalues are the bits of the real
problem with weights ``abs(z)``, and the vectors that problem's with row i
times ``z[i] / abs(z[i])``. The results are the same bits as the C function
``sorvenat_eig`` (``sorvenat_eig_accurate``, ``sorvenat_eig_complex``...)
on every thread count; each page of a stack the same bits as its own call.
The GIL is released while the computation runs.

Examples
--------
>>> import numpy as np, sorvenat
>>> d = np.array([1.0, 2.0, 3.0]); z = np.array([1.0, 1.0, 1.0])
>>> w, v = sorvenat.eig(d, z, 0.5)
>>> A = np.diag(d) + 0.5 * np.outer(z, z)
>>> bool(np.allclose(A @ v, v * w))
True
>>> sorvenat.eig(np.ones((1000, 8)), np.ones((1000, 8)), 1.0, eigvals_only=True).shape
(1000, 8)
)doc";

constexpr const char kExactDoc[] = R"doc(exact(d, z, rho, *, eigvals_only=False)
--

The three-argument computation ``sorvenat(d, z, rho)``, to its bits.

The eigenvalues and eigenvectors of ``A = diag(d) + rho * outer(z, z)`` for
strict data: d strictly ascending, z without zeros (n >= 2), rho > 0, all
finite. The same bits on every build, and the same as the C function
``sorvenat_exact`` and the MATLAB function ``sorvenat``.

Parameters
----------
d, z : array_like, shape (..., n)
    Strictly ascending poles and non-zero weights; a stack of problems as in
    ``eig``.
rho : float or array_like, shape (...)
    Positive: one for every page, or one per page.
eigvals_only : bool, optional
    Return only ``w``. Default False.

Returns
-------
w : ndarray, shape (..., n)
    The eigenvalues, ascending, ``d[i] <= w[i] <= d[i+1]``.
q : ndarray, shape (..., n, n)
    Eigenvectors as columns, ``q[..., :, j]`` belonging to ``w[..., j]``;
    for n >= 3 not normalised (unit columns for n <= 2). Not returned with
    ``eigvals_only=True``.

Raises
------
SorvenatError
    As ``eig`` (without ``sorvenat:invalidArgument``), and
    ``sorvenat:dNotAscending``, ``sorvenat:rhoNotPositive``,
    ``sorvenat:zeroWeight``.

Examples
--------
>>> import numpy as np, sorvenat
>>> w, q = sorvenat.exact([1.0, 2.0, 3.0], [0.5, 0.5, 0.5], 1.0)
>>> A = np.diag([1.0, 2.0, 3.0]) + 0.25 * np.ones((3, 3))
>>> bool(np.allclose(A @ q, q * w))
True
)doc";

// The first page whose rank-one term overflows, before any is solved, as
// the MATLAB function checks them (a complex z by its moduli, as the
// Hermitian problem takes them).
void check_rank_one_terms(const PagedInputs& in) {
  // One buffer serves every complex page, since all pages have the same n. For a real z it stays
  // empty and weights points straight into the converted array.
  std::vector<double> modulus;
  for (std::int64_t k = 0; k < in.pages; ++k) {
    if (in.complex) {
      modulus.assign(static_cast<std::size_t>(in.n), 0.0);
      // hypot avoids overflow on the way to the modulus: 3e200 + 4e200i gives 5e200, although the
      // square 9e400 is no double.
      std::transform(in.zc_of(k), in.zc_of(k) + in.n, modulus.begin(),
                     [](std::complex<double> x) { return std::hypot(x.real(), x.imag()); });
    }
    const double* weights = in.complex ? modulus.data() : in.z_of(k);
    // fail does not return, so the lowest failing page is the one reported. With rho = 1, z =
    // [1e200] asks for 1e400, beyond the largest double of about 1.8e308.
    if (contract::rank_one_representable(in.n, weights, in.rho_of(k))) continue;
    fail("sorvenat:rankOneOverflow",
         "abs(rho) * sum(abs(z)**2) overflows" + page_text(in, k) +
             "; expected a rank-one term rho * outer(z, conj(z)) of finite size.");
  }
}

// The checks come before the outputs are allocated and the GIL is released. The context is built
// first, so a bad threads is reported even when the data are bad too; then come shapes and
// finiteness, the size of the vectors, and the overflow of each page. solve_weighted_stack picks
// rank_one_eig or hermitian_eig by in.complex and returns w or the tuple (w, v).
py::object eig(py::handle d, py::handle z, py::handle rho, bool accurate, bool eigvals_only,
               py::handle threads) {
  const CallContext context = call_context(threads);
  const PagedInputs in = paged_inputs(d, z, rho, kRankOneForm);
  // Only a call that makes n-by-n pages has this limit. Standing before the scan of the rank-one
  // terms, it is the error reported when both would fail.
  if (!eigvals_only) check_order_with_vectors(in);
  check_rank_one_terms(in);
  const EigAccuracy accuracy = accurate ? EigAccuracy::kRelative : EigAccuracy::kNormwise;
  return solve_weighted_stack(context, in, eigvals_only, accuracy, rank_one_eig, hermitian_eig);
}

// The rules of the strict data, page by page in the order of the MATLAB
// function sorvenat: poles, rho, weights, then the rank-one term.
void check_exact_rules(const PagedInputs& in, bool want_vectors) {
  // Page k passes every rule before page k + 1 is looked at, so an overflow on page 0 is reported
  // ahead of unsorted poles on page 1.
  for (std::int64_t k = 0; k < in.pages; ++k) {
    const std::string page = page_text(in, k);
    // j is the later pole of the offending pair, negative when there is none, hence j - 1 in the
    // message. Equal poles are refused too: d = [1, 3, 3] gives j = 2, and the text says d[2] = 3
    // is not above d[1] = 3.
    if (const index_t j = contract::first_not_ascending(in.n, in.d_of(k)); j >= 0) {
      fail("sorvenat:dNotAscending", format("d[%d] = %.17g is not above d[%d] = %.17g", j,
                                            in.d_of(k)[j], j - 1, in.d_of(k)[j - 1]) +
                                         page + "; expected d strictly ascending.");
    }
    // Zero is refused here, while eig accepts it. The negated comparison would also refuse a NaN,
    // which paged_inputs checks for earlier.
    if (!(in.rho_of(k) > 0.0)) {
      fail("sorvenat:rhoNotPositive",
           format("rho = %.17g", in.rho_of(k)) + page + "; expected rho > 0.");
    }
    if (const index_t j = contract::first_zero_weight(in.n, in.z_of(k)); j >= 0) {
      fail("sorvenat:zeroWeight",
           format("z[%d] is zero", j) + page + "; expected non-zero weights (for n >= 2).");
    }
    // The size is the same for every page, so one check is enough. Its place decides which error
    // wins: an n too large together with d[1] below d[0] on page 0 is reported as
    // sorvenat:dNotAscending.
    if (k == 0 && want_vectors) check_order_with_vectors(in);
    if (!contract::rank_one_representable(in.n, in.z_of(k), in.rho_of(k))) {
      fail("sorvenat:rankOneOverflow",
           "rho * sum(z**2) overflows" + page +
               "; expected a rank-one term rho * outer(z, z) of finite size.");
    }
  }
}

// There is no threads argument, so None leaves the context as the environment gives it. kExactForm
// admits no complex weights, so in.complex stays false and solve_stack is called directly with
// double entries.
py::object exact(py::handle d, py::handle z, py::handle rho, bool eigvals_only) {
  const CallContext context = call_context(py::none());
  const PagedInputs in = paged_inputs(d, z, rho, kExactForm);
  check_exact_rules(in, !eigvals_only);
  // The lambda runs with the GIL released and possibly on several threads, so it must touch no
  // Python object: it reads through raw pointers into in and writes only the lambda and q of its
  // own page. q is null when only eigenvalues are wanted.
  return solve_stack<double>(
      context, in, eigvals_only,
      [&](const CallContext& page_context, std::int64_t k, double* lambda, double* q) {
        // exact_eig reports a finding and not an EigStatus, so found is mapped to kOutOfRange,
        // which solve_stack raises as sorvenat:outOfRange.
        const bool unsound =
            guard::exact_eig(page_context, in.n, in.d_of(k), in.z_of(k), in.rho_of(k), lambda, q)
                .found;
        return unsound ? EigStatus::kOutOfRange : EigStatus::kOk;
      });
}

}  // namespace

void add_eig_functions(py::module_& m) {
  // What follows kw_only must be named, so eig(d, z, rho, True) is a TypeError and not a call with
  // accurate=True.
  m.def("eig", &eig, py::arg("d"), py::arg("z"), py::arg("rho"), py::kw_only(),
        py::arg("accurate") = false, py::arg("eigvals_only") = false,
        py::arg("threads") = py::none(), kEigDoc);
  m.def("exact", &exact, py::arg("d"), py::arg("z"), py::arg("rho"), py::kw_only(),
        py::arg("eigvals_only") = false, kExactDoc);
}

}  // namespace sorvenat::python
