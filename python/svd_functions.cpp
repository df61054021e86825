// sorvenat.svd_update, svd_insert, svd_delete: the SVD changes of
// svd/svd_modify.h behind the checks the C functions make, on U by columns
// and Vh by rows (Vh in C order holds V by columns), as NumPy's svd gives
// them.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>

#include "python/arrays.h"
#include "python/call.h"
#include "python/errors.h"
#include "python/functions.h"
#include "svd/svd_checks.h"
#include "svd/svd_modify.h"

namespace sorvenat::python {
namespace {

// Registers three Python functions that change a known SVD when its matrix gains a rank-one term,
// gains a row or column, or loses one. Each call takes the same path: the thread plan, conversion
// and shape checks in factors_of, the argument checks, the costlier check_values, the solver with
// the GIL released, and result_of to build the tuple. That order decides which error a caller with
// several mistakes sees. SvdInput holds bare pointers, so the Factors and data arrays of a call
// have to live until the solver returns.
constexpr const char kCommon[] = R"doc(
U : array_like, shape (m, r)
    Orthonormal columns (checked in O((m + n) r): every column's length
    and ``U.T @ (U @ g) == g`` for two probe vectors g, to within 2**-20).
s : array_like, shape (r,)
    The singular values, >= 0, descending as ``numpy.linalg.svd`` gives
    them; r <= min(m, n).
Vh : array_like, shape (r, n)
    Orthonormal rows, ``A = U @ diag(s) @ Vh``.
)doc";

// Follows the function's own data parameters in the three docstrings. It starts with a line break
// because the text before it ends without one, and it stops inside the example, with U, s, Vh and
// A defined, so that the lines add_svd_functions appends can use these names.
constexpr const char kReturns[] = R"doc(
rank : int or None, optional
    Keep the `rank` largest triplets (1 to the count the new matrix has);
    None (default): all of them.
threads : int or None, optional
    Threads of the call; None (default) is the library's default plan.

Returns
-------
U : ndarray, shape (m', k)
s : ndarray, shape (k,)
    Descending.
Vh : ndarray, shape (k, n')
    The SVD of the new matrix: every triplet it can have (r + 1 at most
    for update and insert, r for delete, never more than min(m', n')), or
    the `rank` largest. A change with no new direction (x in the span of
    U) gets a singular value 0 with a unit vector orthogonal to the basis.

Raises
------
SorvenatError
    With ``.identifier``: ``sorvenat:notRealFullDouble``,
    ``sorvenat:tooManyDimensions``, ``sorvenat:sizeMismatch`` (U, s, Vh
    not an SVD, data of the wrong length), ``sorvenat:badOption`` (axis),
    ``sorvenat:indexOutOfRange``, ``sorvenat:rankOutOfRange``,
    ``sorvenat:notFinite``, ``sorvenat:negativeSingularValue``,
    ``sorvenat:notOrthonormal``, ``sorvenat:rankOneOverflow``,
    ``sorvenat:invalidArgument`` (threads), ``sorvenat:outOfMemory``,
    ``sorvenat:internalError``.

Notes
-----
Each singular value within 16 eps N of the new matrix's, N the larger of
its norm and the data's size; U and V orthonormal to 10 max(m, n) eps;
the same bits as the C functions. The GIL is released while the
computation runs.

Examples
--------
>>> import numpy as np, sorvenat
>>> U = np.eye(3)[:, :2]; s = np.array([2.0, 1.0]); Vh = np.eye(2)
>>> A = (U * s) @ Vh
)doc";

// CPython reads a docstring that opens with the signature, a line of two dashes and an empty line
// as the function's text signature. Names, order and defaults are repeated by hand in the py::arg
// list of add_svd_functions, so a change has to be made in both.
constexpr const char kUpdateDoc[] = R"doc(svd_update(U, s, Vh, a, b, *, rank=None, threads=None)
--

The SVD of ``A + outer(a, b)`` from the SVD of ``A = U @ diag(s) @ Vh``.

Parameters
----------)doc";
constexpr const char kUpdateData[] = R"doc(a : array_like, shape (m,)
b : array_like, shape (n,))doc";

constexpr const char kInsertDoc[] =
    R"doc(svd_insert(U, s, Vh, x, *, axis=1, index=None, rank=None, threads=None)
--

The SVD after a column (axis=1) or a row (axis=0) is inserted.

Parameters
----------)doc";
constexpr const char kInsertData[] = R"doc(x : array_like, shape (m,) for a column, (n,) for a row
axis : int, optional
    1 (default): x becomes a column; 0: a row.
index : int or None, optional
    Its position in the new matrix, 0 to n (a column) or 0 to m (a row);
    None (default): after the last.)doc";

constexpr const char kDeleteDoc[] =
    R"doc(svd_delete(U, s, Vh, index, *, axis=1, rank=None, threads=None)
--

The SVD after column (axis=1) or row (axis=0) `index` is removed.

Parameters
----------)doc";
constexpr const char kDeleteData[] = R"doc(index : int
    The column (0 to n - 1) or row (0 to m - 1) to remove.
axis : int, optional
    1 (default): a column; 0: a row.)doc";

enum class Change { kUpdate, kInsert, kDelete };

using FortranArray = py::array_t<double, py::array::f_style>;
using CArray = py::array_t<double, py::array::c_style>;

// The converted arrays together with the solver's view of them. The pointers in `in` lead into the
// NumPy buffers of u, s and vh, so they hold as long as those arrays are referenced; moving or
// copying a Factors keeps them valid, since that passes on references and not buffers.
struct Factors {
  FortranArray u;
  CArray s, vh;  // vh (r, n) in C order: V (n-by-r) by columns
  svd::SvdInput in;
};

Factors factors_of(py::handle U, py::handle s, py::handle Vh, const char* inputs) {
  Factors f;
  f.u = real_fortran_array(U, "U");
  f.s = real_array(s, "s");
  f.vh = real_array(Vh, "Vh");
  const Shape us = shape_of(f.u);
  const Shape ss = shape_of(f.s);
  const Shape vs = shape_of(f.vh);
  // Too many axes have an identifier of their own; too few go on to the next test and count as a
  // size mismatch, as for a U of shape (3,).
  if (us.size() > 2 || ss.size() > 1 || vs.size() > 2) {
    fail("sorvenat:tooManyDimensions",
         format("U, s and Vh have shapes %s, %s and %s; expected (m, r), (r,) and (r, n).",
                shape_text(us).c_str(), shape_text(ss).c_str(), shape_text(vs).c_str()));
  }
  // The axis counts come first, so that && stops before us[1] or vs[0] is read from a shorter
  // shape. U (3, 2), s (2,) and Vh (2, 2) pass with r = 2 <= min(3, 2); with s (3,) they fail at
  // us[1] == ss[0].
  const bool fits = us.size() == 2 && ss.size() == 1 && vs.size() == 2 && us[1] == ss[0] &&
                    vs[0] == ss[0] && ss[0] <= std::min(us[0], vs[1]);
  // One below the largest index_t, so 2147483646: the m + 1 or n + 1 of an insertion still fits
  // the type.
  constexpr py::ssize_t kMax = std::numeric_limits<index_t>::max() - 1;
  if (!fits || us[0] > kMax || vs[1] > kMax) {
    fail("sorvenat:sizeMismatch",
         format("U, s and Vh have shapes %s, %s and %s; expected (m, r), (r,) and (r, n) with "
                "r <= min(m, n).",
                shape_text(us).c_str(), shape_text(ss).c_str(), shape_text(vs).c_str()));
  }
  check_finite(f.u, "U", inputs);
  check_finite(f.s, "s", inputs);
  check_finite(f.vh, "Vh", inputs);
  // The bound on m and n, together with r <= min(m, n), makes these three narrowing casts exact.
  f.in.m = static_cast<index_t>(us[0]);
  f.in.n = static_cast<index_t>(vs[1]);
  f.in.r = static_cast<index_t>(ss[0]);
  f.in.u = f.u.data();
  // An empty matrix still gets a leading dimension of 1, the least that the BLAS and LAPACK
  // convention admits.
  f.in.ldu = std::max<index_t>(1, f.in.m);
  f.in.s = f.s.data();
  // Row i of the C-ordered Vh is n consecutive doubles, which read as column i of V, so no
  // transposed copy is needed. With n = 4, V(2, 1) is element 1 * 4 + 2 = 6, the place of Vh[1,
  // 2].
  f.in.v = f.vh.data();
  f.in.ldv = std::max<index_t>(1, f.in.n);
  return f;
}

CArray data_vector(py::handle x, const char* name, index_t length, const char* inputs) {
  CArray a = real_array(x, name);
  // One axis is required: a column given as (m, 1) is refused although its element count matches.
  if (a.ndim() != 1 || a.shape(0) != length) {
    fail("sorvenat:sizeMismatch",
         format("%s has shape %s; expected (%d,).", name, shape_text(shape_of(a)).c_str(), length));
  }
  check_finite(a, name, inputs);
  return a;
}

int axis_of(int axis) {
  // NumPy's negative axes are not taken, so -1 fails here. Past this point the callers can treat
  // whatever is not 1 as a row.
  if (axis != 0 && axis != 1) {
    fail("sorvenat:badOption", format("axis is %d; expected 1 (a column) or 0 (a row).", axis));
  }
  return axis;
}

// Returns 0 for None. A given rank below 1 is refused, so 0 is free to mean that no triplet is
// dropped. With count = 2, rank 2 gives 2 and rank 3 raises rankOutOfRange.
index_t keep_of(py::handle rank, index_t count) {
  if (rank.is_none()) return 0;
  // Read as 64 bits and narrowed after the range check: 4294967297 cut to 32 bits would become 1
  // and pass.
  const long long k = rank.cast<long long>();
  if (k < 1 || k > count) {
    fail("sorvenat:rankOutOfRange",
         format("rank is %lld; expected 1 to %d, the triplets the new matrix has.", k, count));
  }
  return static_cast<index_t>(k);
}

// first and second are the vectors that go with the change: a and b for an update, x and an empty
// span for an insertion, two empty spans for a removal.
void check_values(const svd::SvdInput& in, std::span<const double> first,
                  std::span<const double> second, const CallContext& context) {
  // The failing cases without a break rely on fail not returning. kOverflow leaves the switch for
  // the fail after it, where a value outside the listed ones would end too, so no fault goes
  // unreported.
  switch (svd::check_svd_values(in, first, second, svd::svd_threads(context, in))) {
    case svd::SvdFault::kNone:
      return;
    case svd::SvdFault::kNotFinite:
      fail("sorvenat:notFinite", "the inputs hold a NaN or an Inf; expected finite data.");
    case svd::SvdFault::kNegativeSingularValue:
      fail("sorvenat:negativeSingularValue",
           "s holds a value below 0; expected the singular values, all >= 0.");
    case svd::SvdFault::kNotOrthonormal:
      fail("sorvenat:notOrthonormal",
           "U or Vh is not orthonormal (a column's or row's length, or U.T @ (U @ g) for a "
           "probe g, is off by more than 2**-20); expected the factors of an SVD.");
    case svd::SvdFault::kOverflow:
      break;
  }
  fail("sorvenat:rankOneOverflow", "the new matrix's norm overflows; expected finite sizes.");
}

// (U, s, Vh) of a result: U by columns as an (m, k) view, Vh (k, n) as is.
py::tuple result_of(const svd::SvdOutput& out) {
  // out.u holds k = out.r columns of m values one after another, which is the memory of a (k, m)
  // array in C order, so a flat copy fills it. For m = 3 and k = 2, U[2, 1] is element 1 * 3 + 2 =
  // 5.
  py::array_t<double> u = new_array({out.r, out.m});
  py::array_t<double> s = new_array({out.r});
  py::array_t<double> vh = new_array({out.r, out.n});
  std::copy(out.u.begin(), out.u.end(), u.mutable_data());
  std::copy(out.s.begin(), out.s.end(), s.mutable_data());
  std::copy(out.v.begin(), out.v.end(), vh.mutable_data());
  // The transpose swaps shape and strides without moving data. Vh needs none, because the columns
  // of V are its rows.
  return py::make_tuple(u.attr("T"), s, vh);
}

constexpr const char kUpdateInputs[] = "U, s, Vh, a and b";
constexpr const char kInsertInputs[] = "U, s, Vh and x";
constexpr const char kDeleteInputs[] = "U, s and Vh";

py::tuple svd_update(py::handle U, py::handle s, py::handle Vh, py::handle a, py::handle b,
                     py::handle rank, py::handle threads) {
  const CallContext context = call_context(threads);
  const Factors f = factors_of(U, s, Vh, kUpdateInputs);
  // The vectors take their lengths from the factors, a from m and b from n, and the rank's limit
  // comes from m, n and r, so factors_of has to run first.
  const CArray x = data_vector(a, "a", f.in.m, kUpdateInputs);
  const CArray y = data_vector(b, "b", f.in.n, kUpdateInputs);
  const index_t keep = keep_of(rank, svd::updated_count(f.in.m, f.in.n, f.in.r));
  // Placed after the rank check, which reads no matrix entry: a bad rank is reported before the
  // orthonormality test is paid for.
  check_values(f.in, {x.data(), static_cast<std::size_t>(f.in.m)},
               {y.data(), static_cast<std::size_t>(f.in.n)}, context);
  // The lambda runs without the GIL, so it must not create, copy or release a Python object;
  // data() just reads a pointer. result_of allocates arrays and therefore stays outside.
  const svd::SvdOutput out =
      without_gil([&] { return svd::svd_update(context, f.in, x.data(), y.data(), keep); });
  return result_of(out);
}

py::tuple svd_insert(py::handle U, py::handle s, py::handle Vh, py::handle x, int axis,
                     py::handle index, py::handle rank, py::handle threads) {
  const CallContext context = call_context(threads);
  const Factors f = factors_of(U, s, Vh, kInsertInputs);
  const int along = axis_of(axis);
  // A new column has one entry per row (m), a new row one per column (n); last below is the other
  // dimension, the position after the present end.
  const index_t length = along == 1 ? f.in.m : f.in.n;
  const CArray data = data_vector(x, "x", length, kInsertInputs);
  const index_t last = along == 1 ? f.in.n : f.in.m;
  // Positions run to last inclusive, one more than the matrix has: for n = 2 a column can go to 0,
  // 1 or 2, and None gives 2, an append. Negative positions do not count from the end.
  const long long at = index.is_none() ? last : index.cast<long long>();
  if (at < 0 || at > last) {
    fail("sorvenat:indexOutOfRange", format("index is %lld; expected 0 to %d.", at, last));
  }
  const index_t keep = keep_of(rank, svd::inserted_count(f.in.m, f.in.n, f.in.r, along));
  check_values(f.in, {data.data(), static_cast<std::size_t>(length)}, {}, context);
  const svd::SvdOutput out = without_gil([&] {
    return svd::svd_insert(context, f.in, data.data(), along, static_cast<index_t>(at), keep);
  });
  return result_of(out);
}

// index and axis are plain integers, so pybind11 converts them before the body runs and raises
// TypeError for a value it cannot convert, ahead of the checks here.
py::tuple svd_delete(py::handle U, py::handle s, py::handle Vh, long long index, int axis,
                     py::handle rank, py::handle threads) {
  const CallContext context = call_context(threads);
  const Factors f = factors_of(U, s, Vh, kDeleteInputs);
  const int along = axis_of(axis);
  const index_t length = along == 1 ? f.in.n : f.in.m;
  // The end is excluded, unlike in svd_insert, because an existing column or row has to be named;
  // with a dimension of 0 no index passes.
  if (index < 0 || index >= length) {
    fail("sorvenat:indexOutOfRange", format("index is %lld; expected 0 to %d.", index, length - 1));
  }
  // A removal can lower the count: by the docstring's rule, taking a column from a 3-by-2 matrix
  // with r = 2 leaves min(3, 1) = 1 triplet, so a rank of 2 is refused.
  const index_t keep = keep_of(rank, svd::removed_count(f.in.m, f.in.n, f.in.r, along));
  check_values(f.in, {}, {}, context);
  const svd::SvdOutput out = without_gil(
      [&] { return svd::svd_remove(context, f.in, along, static_cast<index_t>(index), keep); });
  return result_of(out);
}

}  // namespace

void add_svd_functions(py::module_& m) {
  // The leading std::string makes each + a concatenation and not pointer arithmetic. kCommon
  // starts and ends with a line break, so it joins the head and the data text, which have none at
  // those edges.
  static const std::string update_doc =
      std::string(kUpdateDoc) + kCommon + kUpdateData + kReturns +
      ">>> a = np.array([1.0, 0.0, 1.0]); b = np.array([0.0, 1.0])\n"
      ">>> U2, s2, Vh2 = sorvenat.svd_update(U, s, Vh, a, b)\n"
      ">>> bool(np.allclose((U2 * s2) @ Vh2, A + np.outer(a, b)))\nTrue\n";
  static const std::string insert_doc =
      std::string(kInsertDoc) + kCommon + kInsertData + kReturns +
      ">>> x = np.array([1.0, 2.0, 3.0])\n"
      ">>> U2, s2, Vh2 = sorvenat.svd_insert(U, s, Vh, x)\n"
      ">>> bool(np.allclose((U2 * s2) @ Vh2, np.column_stack([A, x])))\nTrue\n";
  static const std::string delete_doc = std::string(kDeleteDoc) + kCommon + kDeleteData + kReturns +
                                        ">>> U2, s2, Vh2 = sorvenat.svd_delete(U, s, Vh, 0)\n"
                                        ">>> bool(np.allclose((U2 * s2) @ Vh2, A[:, 1:]))\nTrue\n";
  // What follows py::kw_only() is the part after * in the signature: a sixth positional argument
  // raises TypeError instead of being taken as the rank.
  m.def("svd_update", &svd_update, py::arg("U"), py::arg("s"), py::arg("Vh"), py::arg("a"),
        py::arg("b"), py::kw_only(), py::arg("rank") = py::none(), py::arg("threads") = py::none(),
        update_doc.c_str());
  m.def("svd_insert", &svd_insert, py::arg("U"), py::arg("s"), py::arg("Vh"), py::arg("x"),
        py::kw_only(), py::arg("axis") = 1, py::arg("index") = py::none(),
        py::arg("rank") = py::none(), py::arg("threads") = py::none(), insert_doc.c_str());
  m.def("svd_delete", &svd_delete, py::arg("U"), py::arg("s"), py::arg("Vh"), py::arg("index"),
        py::kw_only(), py::arg("axis") = 1, py::arg("rank") = py::none(),
        py::arg("threads") = py::none(), delete_doc.c_str());
}

}  // namespace sorvenat::python
