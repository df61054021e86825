// The arrays of a Python call: inputs as NumPy converts them to float64
// (complex and non-numeric data refused) or, where complex data are taken,
// to complex128, their shapes and indices in
// Python's notation for the messages, and the new arrays of the results.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

namespace sorvenat::python {

namespace py = pybind11;

using Shape = std::vector<py::ssize_t>;

// Input `name` as a float64 array in C order (obj itself when it is one,
// else a copy); sorvenat:notRealFullDouble for complex, text, dates or
// objects that do not convert.
py::array_t<double, py::array::c_style> real_array(py::handle obj, const char* name);

// The same in Fortran order (a matrix's columns contiguous, as the solvers
// read them).
py::array_t<double, py::array::f_style> real_fortran_array(py::handle obj, const char* name);

// Whether obj is complex data: NumPy gives it a complex dtype.
bool is_complex(py::handle obj);

// Input `name` as a complex128 array in C order, for the inputs that may be
// complex: real and complex numbers taken, the rest refused as real_array
// refuses it.
py::array_t<std::complex<double>, py::array::c_style> complex_array(py::handle obj,
                                                                    const char* name);

Shape shape_of(const py::array& a);

// "(3, 4)", "(5,)", "()".
std::string shape_text(const Shape& shape);

// The element count of a shape (1 for ()).
std::int64_t count_of(const Shape& shape);

// "d[2, 1]": element `flat` (counted in C order, or in Fortran order) of
// an array of `shape` named name.
std::string element_text(const char* name, const Shape& shape, std::int64_t flat,
                         bool fortran = false);

// The first NaN or Inf of x[0..count), or -1.
std::int64_t first_non_finite(const double* x, std::int64_t count);

// sorvenat:notFinite for the first NaN or Inf of a (float64 or complex128,
// C or Fortran order; "z[1].imag" for a complex element's part); `inputs`
// lists every input of the function for the message.
void check_finite(const py::array& a, const char* name, const char* inputs);

// A new float64 array of shape (C order, uninitialised).
py::array_t<double> new_array(const Shape& shape);

// The stack q (..., n, n), each page holding an n-by-n matrix by columns,
// as the stack of those matrices: v[..., i, j] = Q(i, j) (a view whose last
// two axes are swapped, Fortran-contiguous in each page).
py::array columns_as_matrices(const py::array& q);

}  // namespace sorvenat::python
