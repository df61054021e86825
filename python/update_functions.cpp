// sorvenat.update: rank_k_update (update/rank_k_update.h) behind the checks
// the MATLAB function sorvenat_update makes, in its order, on U0 and V by
// columns (leading dimension n) as the C API hands them over, so that every
// bit is sorvenat_update's.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "contract/data_checks.h"
#include "contract/order_limits.h"
#include "driver/execution_plan.h"
#include "python/arrays.h"
#include "python/call.h"
#include "python/errors.h"
#include "python/functions.h"
#include "update/rank_k_update.h"
#include "update/unit_columns.h"

namespace sorvenat::python {
namespace {

// Applies k weighted rank-one terms to a known eigendecomposition and returns the new eigenvalues,
// with or without eigenvectors, as NumPy arrays. update_eig converts the four inputs into an
// UpdateInputs, then finds n from w0, k from V and one weight per term, each step relying on the
// one before. Checks of the values follow those of the shapes, and the solver runs last, without
// the GIL, writing straight into the new result arrays. The sequence of checks also settles which
// error is raised when several inputs are wrong.
constexpr const char kUpdateDoc[] =
    R"doc(update(w0, U0, V, rho, *, eigvals_only=False, threads=None)
--

Eigendecomposition of ``U0 @ diag(w0) @ U0.T + sum_k rho[k] * outer(V[:, k], V[:, k])``.

The k terms are applied in order, each in O(n^2) operations plus, with
eigenvectors, one product with the basis.

Parameters
----------
w0 : array_like, shape (n,)
    The eigenvalues of the matrix to update, in any order.
U0 : array_like, shape (n, n)
    Its orthonormal eigenvectors as columns, ``U0[:, j]`` belonging to
    ``w0[j]``. Only the length of every column is checked (to within
    2**-20); the orthogonality is the caller's to ensure.
V : array_like, shape (n,) or (n, k)
    The rank-one terms' vectors, one per column.
rho : float or array_like, shape (k,)
    Their weights, of any sign: one for every term, or one per term.
eigvals_only : bool, optional
    Return only ``w``; for one term nothing n-by-n is made. Default False.
threads : int or None, optional
    Threads of the call; None (default) is the library's default plan.

Returns
-------
w : ndarray, shape (n,)
    The eigenvalues of the updated matrix, ascending.
U : ndarray, shape (n, n)
    Its orthonormal eigenvectors as columns, ``U[:, j]`` belonging to
    ``w[j]``. Not returned with ``eigvals_only=True``.

Raises
------
SorvenatError
    With ``.identifier``: ``sorvenat:notRealFullDouble``,
    ``sorvenat:lambda0NotVector`` (w0 not of shape (n,)),
    ``sorvenat:tooManyDimensions`` (V of more than two axes),
    ``sorvenat:sizeMismatch`` (U0 not (n, n), V not of n rows),
    ``sorvenat:rhoEmpty``, ``sorvenat:rhoSizeMismatch``,
    ``sorvenat:orderTooLarge``, ``sorvenat:notFinite``,
    ``sorvenat:notOrthonormal`` (a column of U0 not of unit length),
    ``sorvenat:rankOneOverflow``, ``sorvenat:invalidArgument`` (threads),
    ``sorvenat:outOfRange``, ``sorvenat:outOfMemory``,
    ``sorvenat:internalError``.

Notes
-----
The same bits as the C function ``sorvenat_update``. The GIL is released
while the computation runs.

Examples
--------
>>> import numpy as np, sorvenat
>>> w0 = np.array([1.0, 2.0, 3.0]); U0 = np.eye(3)
>>> v = np.array([1.0, 0.0, 1.0])
>>> w, U = sorvenat.update(w0, U0, v, 0.5)
>>> B = U0 @ np.diag(w0) @ U0.T + 0.5 * np.outer(v, v)
>>> bool(np.allclose(B @ U, U * w))
True
)doc";

constexpr const char kInputs[] = "w0, U0, V and rho";
// A long long, so that array shapes, which may be 64 bits wide, are compared without being
// narrowed first.
constexpr long long kMaxCount = std::numeric_limits<index_t>::max();

using FortranArray = py::array_t<double, py::array::f_style>;

// The inputs as the solver reads them, after the checks of their shapes.
struct UpdateInputs {
  py::array_t<double, py::array::c_style> w0, rho;
  // Column order puts column c of V at v.data() + c * n, which check_terms relies on; a V of shape
  // (n,) is one such column.
  FortranArray u0, v;
  // Both stay 0 until update_eig sets them. terms_of reads n and term_weights reads k, so neither
  // may be called earlier.
  index_t n = 0;
  index_t k = 0;
};

index_t order_of(const py::array& w0) {
  if (w0.ndim() != 1) {
    fail("sorvenat:lambda0NotVector",
         format("w0 has shape %s; expected a vector of the n eigenvalues, shape (n,).",
                shape_text(shape_of(w0)).c_str()));
  }
  // Tested on the full-width shape, since a length of 4294967299 would come out of the cast as 3.
  if (w0.shape(0) > kMaxCount) {
    fail("sorvenat:orderTooLarge", format("n = %lld; expected at most %lld.",
                                          static_cast<long long>(w0.shape(0)), kMaxCount));
  }
  return static_cast<index_t>(w0.shape(0));
}

// U0 (n, n) (any empty matrix for n = 0); V (n,) or (n, k), k from its
// columns.
index_t terms_of(const UpdateInputs& in) {
  const Shape u_shape = shape_of(in.u0);
  // For n = 0 two axes are still needed: (0, 5) passes by its count of 0, while (0,) does not.
  const bool u_fits = u_shape.size() == 2 && (in.n == 0 ? count_of(u_shape) == 0
                                                        : u_shape[0] == in.n && u_shape[1] == in.n);
  if (!u_fits) {
    fail("sorvenat:sizeMismatch",
         format("U0 has shape %s; expected (n, n) = (%d, %d), one column per element of w0.",
                shape_text(u_shape).c_str(), in.n, in.n));
  }
  const Shape v_shape = shape_of(in.v);
  if (v_shape.size() > 2) {
    fail("sorvenat:tooManyDimensions",
         format("V has shape %s; expected a vector (n,) or a matrix (n, k).",
                shape_text(v_shape).c_str()));
  }
  // A scalar V has no axes, so empty() has to be asked before v_shape[0] is read. With n = 3 a V
  // of shape (1, 3) is refused, not turned into a column.
  if (v_shape.empty() || v_shape[0] != in.n) {
    fail("sorvenat:sizeMismatch",
         format("V has shape %s; expected n = %d rows (one column per term).",
                shape_text(v_shape).c_str(), in.n));
  }
  // A V of shape (n, 0) gives k = 0 and passes, as an update without terms.
  const py::ssize_t k = v_shape.size() == 1 ? 1 : v_shape[1];
  if (k > kMaxCount) {
    fail("sorvenat:orderTooLarge", format("V has %lld columns; expected at most %lld.",
                                          static_cast<long long>(k), kMaxCount));
  }
  return static_cast<index_t>(k);
}

// One weight per term: rho's own, or its one value k times.
std::vector<double> term_weights(const UpdateInputs& in) {
  const std::int64_t count = in.rho.size();
  // An empty rho is accepted when V has no columns, as there is then nothing to weigh.
  if (count == 0 && in.k > 0) {
    fail("sorvenat:rhoEmpty",
         format("rho is empty; expected a scalar or %d values, one per column of V.", in.k));
  }
  // The shape decides, not the count alone: for k = 3, (3,) gives each term its own weight and (1,
  // 3) is refused. A single value, with or without axes, serves for every term, so 0.5 becomes
  // 0.5, 0.5, 0.5.
  const bool per_term = in.rho.ndim() == 1 && count == in.k;
  if (count > 1 && !per_term) {
    fail("sorvenat:rhoSizeMismatch",
         format("rho has shape %s; expected a scalar or k = %d values, shape (%d,), one per "
                "column of V.",
                shape_text(shape_of(in.rho)).c_str(), in.k, in.k));
  }
  const double* rho = in.rho.data();
  std::vector<double> weights(static_cast<std::size_t>(in.k));
  for (index_t c = 0; c < in.k; ++c) weights[static_cast<std::size_t>(c)] = rho[per_term ? c : 0];
  return weights;
}

void check_unit_columns(const CallContext& context, const UpdateInputs& in) {
  double norm = 0.0;
  const int threads = plan_for(context, in.n).threads;
  // norm is filled for the column that fails and read only in that case; a negative j means that
  // none was found.
  const index_t j = update::first_column_off_unit(in.n, in.u0.data(), threads, norm);
  if (j < 0) return;
  // Seventeen digits tell any double from its neighbours: with the six of a plain %g, a norm of
  // 1.000001 would print as 1.
  fail("sorvenat:notOrthonormal",
       format("U0[:, %d] has norm %.17g; expected orthonormal columns (of unit length to within "
              "2**-20).",
              j, norm));
}

// Finite inputs do not guarantee a finite term: with rho = 1 and an entry of 1e200 the square is
// 1e400, beyond a double's 1.8e308. The terms are tested in order, so the first that overflows is
// the one named.
void check_terms(const UpdateInputs& in, const std::vector<double>& weights) {
  for (index_t c = 0; c < in.k; ++c) {
    // The offset is formed in 64 bits: with n = 100000, column 30000 starts at element 3000000000,
    // past the range of index_t.
    const double* v_c = in.v.data() + static_cast<std::int64_t>(c) * in.n;
    if (contract::rank_one_representable(in.n, v_c, weights[static_cast<std::size_t>(c)])) continue;
    fail("sorvenat:rankOneOverflow",
         format("abs(rho[%d]) * sum(V[:, %d]**2) overflows; expected rank-one terms of finite "
                "size.",
                c, c));
  }
}

py::object update_eig(py::handle w0, py::handle U0, py::handle V, py::handle rho, bool eigvals_only,
                      py::handle threads) {
  // Resolved before any array is converted, so a bad threads value is reported ahead of other
  // mistakes.
  const CallContext context = call_context(threads);
  UpdateInputs in;
  in.w0 = real_array(w0, "w0");
  in.u0 = real_fortran_array(U0, "U0");
  in.v = real_fortran_array(V, "V");
  in.rho = real_array(rho, "rho");
  in.n = order_of(in.w0);
  in.k = terms_of(in);
  const std::vector<double> weights = term_weights(in);
  // Applies when eigenvectors are wanted, and comes before the passes over the n * n entries of
  // U0, so that a too large order is refused without them.
  if (!eigvals_only && in.n > kMaxOrderWithVectors) {
    fail("sorvenat:orderTooLarge",
         format("n = %d is too large for eigenvectors (the n-by-n arrays are limited to n <= %d); "
                "expected eigvals_only=True or a smaller n.",
                in.n, kMaxOrderWithVectors));
  }
  // Placed before the norm and overflow tests, so that a NaN or an Inf is reported as such, with
  // its array's name, and not as a column of wrong length or an overflowing term.
  check_finite(in.w0, "w0", kInputs);
  check_finite(in.u0, "U0", kInputs);
  check_finite(in.v, "V", kInputs);
  check_finite(in.rho, "rho", kInputs);
  check_unit_columns(context, in);
  check_terms(in, weights);

  py::array_t<double> w = new_array({in.n});
  // Stays an empty default array with eigvals_only, where the solver gets a null pointer in its
  // place.
  py::array_t<double> u;
  if (!eigvals_only) u = new_array({in.n, in.n});
  // Takes plain pointers, fetched while the GIL is held; in, weights, w and u have to stay in
  // scope until the solver is done with them.
  update::UpdateArrays arrays;
  arrays.n = in.n;
  arrays.k = in.k;
  arrays.lambda0 = in.w0.data();
  arrays.u0 = in.u0.data();
  arrays.v = in.v.data();
  // weights is empty for k = 0, and data() of an empty vector may or may not be null; the solver
  // then gets a definite null.
  arrays.rho = in.k > 0 ? weights.data() : nullptr;
  arrays.lambda = w.mutable_data();
  arrays.u = eigvals_only ? nullptr : u.mutable_data();
  const update::UpdateOutcome outcome =
      without_gil([&] { return update::rank_k_update(context, arrays); });
  // check_terms judged each term by itself; this overflow appears on the basis that the solver has
  // reached, hence the same identifier with another message.
  if (outcome.status == EigStatus::kNotRepresentable) {
    fail("sorvenat:rankOneOverflow",
         format("term %d's weights on the current basis overflow; expected rank-one terms of "
                "finite size.",
                outcome.term));
  }
  if (outcome.status != EigStatus::kOk) {
    fail_status(outcome.status, format(" (term %d)", outcome.term));
  }
  // The array itself is returned here, not a tuple of one, so callers must not unpack it as they
  // would the pair below.
  if (eigvals_only) return w;
  return py::make_tuple(w, columns_as_matrices(u));
}

}  // namespace

void add_update_functions(py::module_& m) {
  // eigvals_only and threads follow py::kw_only(), so a fifth positional argument raises
  // TypeError. The docstring's first line repeats these names and defaults by hand and has to
  // change with them.
  m.def("update", &update_eig, py::arg("w0"), py::arg("U0"), py::arg("V"), py::arg("rho"),
        py::kw_only(), py::arg("eigvals_only") = false, py::arg("threads") = py::none(),
        kUpdateDoc);
}

}  // namespace sorvenat::python
