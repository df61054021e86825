/*
 * Turns Python arguments into arrays the solvers can read as plain memory, and words the errors
 * for those that will not do. The three input functions share the template converted, which passes
 * on an array already of the right type and order, and otherwise lets NumPy build one, refuses it
 * by dtype kind, and only then casts. check_finite reads such a result as one contiguous run of
 * doubles, so it belongs after the conversion; element_text turns a position in that run back into
 * a Python index. No state is kept between calls.
 */
#include "python/arrays.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "contract/data_checks.h"
#include "python/errors.h"

namespace sorvenat::python {
namespace {

// What a dtype of kind `kind` (numpy's one-letter code) is, when it is no
// real number; null for the kinds that convert to float64 by value (and to
// complex128, with complex ones, when `complex` is taken).
const char* refused_kind(char kind, bool complex) {
  if (kind == 'c' && complex) return nullptr;
  switch (kind) {
    case 'b':
    case 'i':
    case 'u':
    case 'f':
    case 'O':  // objects: tried, refused below when they do not convert
      return nullptr;
    case 'c':
      return "complex";
    case 'U':
    case 'S':
      return "text";
    case 'M':
    case 'm':
      return "dates or times";
    default:
      return "not numbers";
  }
}

[[noreturn]] void fail_not_real(const char* name, const std::string& what, bool complex) {
  const char* expected = complex ? "real or complex numbers (anything NumPy converts to complex128)"
                                 : "real numbers (anything NumPy converts to float64)";
  fail("sorvenat:notRealFullDouble",
       format("%s is %s; expected %s.", name, what.c_str(), expected));
}

template <class Scalar, int Order>
py::array_t<Scalar, Order> converted(py::handle obj, const char* name) {
  constexpr bool kComplex = !std::is_same_v<Scalar, double>;
  // Already of that type in that order: obj itself, no copy.
  if (py::array_t<Scalar, Order>::check_(obj)) return py::reinterpret_borrow<py::array>(obj);
  py::array a = py::array::ensure(obj);
  if (!a) {
    PyErr_Clear();
    fail_not_real(name, format("of type %s", Py_TYPE(obj.ptr())->tp_name), kComplex);
  }
  // Must come before the cast below: forcecast would reduce 1+2j to 1.0 and parse the text "3.5"
  // as a number instead of failing.
  if (const char* what = refused_kind(a.dtype().kind(), kComplex)) {
    fail_not_real(name,
                  format("%s (dtype %s)", what, py::str(a.dtype()).cast<std::string>().c_str()),
                  kComplex);
  }
  // forcecast also allows casts that lose precision: the int64 value 2**53 + 1 arrives as 2**53.
  // Object arrays get past the kind check, so this is where an element that does not convert shows
  // up.
  auto result = py::array_t<Scalar, Order | py::array::forcecast>::ensure(a);
  if (!result) {
    PyErr_Clear();
    fail_not_real(name, "an array of objects that do not all convert", kComplex);
  }
  return result;
}

}  // namespace

py::array_t<double, py::array::c_style> real_array(py::handle obj, const char* name) {
  return converted<double, py::array::c_style>(obj, name);
}

py::array_t<double, py::array::f_style> real_fortran_array(py::handle obj, const char* name) {
  return converted<double, py::array::f_style>(obj, name);
}

bool is_complex(py::handle obj) {
  if (py::isinstance<py::array>(obj))
    return py::reinterpret_borrow<py::array>(obj).dtype().kind() == 'c';
  // A list or scalar has no dtype until NumPy builds an array from it; that array is dropped again
  // after the test. Input NumPy cannot convert counts as not complex and raises nothing here.
  py::array a = py::array::ensure(obj);
  if (!a) PyErr_Clear();
  return a && a.dtype().kind() == 'c';
}

py::array_t<std::complex<double>, py::array::c_style> complex_array(py::handle obj,
                                                                    const char* name) {
  return converted<std::complex<double>, py::array::c_style>(obj, name);
}

Shape shape_of(const py::array& a) {
  return Shape(a.shape(), a.shape() + a.ndim());
}

std::string shape_text(const Shape& shape) {
  std::string text = "(";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(shape[i]);
  }
  return text + (shape.size() == 1 ? ",)" : ")");
}

std::int64_t count_of(const Shape& shape) {
  std::int64_t count = 1;
  for (const py::ssize_t extent : shape) count *= extent;
  return count;
}

std::string element_text(const char* name, const Shape& shape, std::int64_t flat, bool fortran) {
  std::vector<std::int64_t> index(shape.size());
  for (std::size_t step = 0; step < shape.size(); ++step) {
    // The fastest-varying axis is peeled off first: the last in C order, the first in Fortran
    // order. For shape (3, 4) and flat 9, C order gives 9 % 4 = 1, then 9 / 4 = 2, so [2, 1];
    // Fortran order gives 9 % 3 = 0, then 3, so [0, 3]. No extent may be 0, as each one divides.
    const std::size_t i = fortran ? step : shape.size() - 1 - step;
    index[i] = flat % shape[i];
    flat /= shape[i];
  }
  std::string text = std::string(name) + "[";
  for (std::size_t i = 0; i < index.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(index[i]);
  }
  return text + "]";
}

std::int64_t first_non_finite(const double* x, std::int64_t count) {
  // In blocks that index_t counts.
  constexpr std::int64_t kBlock = std::numeric_limits<index_t>::max();
  for (std::int64_t start = 0; start < count; start += kBlock) {
    const auto length = static_cast<index_t>(std::min(kBlock, count - start));
    const index_t j = contract::first_non_finite(x + start, length);
    // j counts from the start of its block, so start is added to give the position in all of x.
    if (j >= 0) return start + j;
  }
  return -1;
}

void check_finite(const py::array& a, const char* name, const char* inputs) {
  // A complex element is two doubles, its real and imaginary parts.
  const bool complex = a.dtype().kind() == 'c';
  const auto* data = static_cast<const double*>(a.data());
  const std::int64_t j = first_non_finite(data, complex ? 2 * a.size() : a.size());
  if (j < 0) return;
  const double x = data[j];
  // Double 3 of a complex array is element 3 / 2 = 1, and its odd position makes it the imaginary
  // part.
  const std::int64_t element = complex ? j / 2 : j;
  // An array contiguous in both orders, such as shape (1, 5), counts as C order; the index comes
  // out the same either way.
  const bool fortran = a.ndim() > 1 && (a.flags() & py::array::c_style) == 0;
  std::string where =
      a.ndim() == 0 ? std::string(name) : element_text(name, shape_of(a), element, fortran);
  if (complex) where += j % 2 == 0 ? ".real" : ".imag";
  const char* value = std::isnan(x) ? "nan" : (x > 0 ? "inf" : "-inf");
  fail("sorvenat:notFinite",
       format("%s is %s; expected finite values in %s.", where.c_str(), value, inputs));
}

py::array_t<double> new_array(const Shape& shape) {
  return py::array_t<double>(shape);
}

py::array columns_as_matrices(const py::array& q) {
  return q.attr("swapaxes")(-1, -2);
}

}  // namespace sorvenat::python
