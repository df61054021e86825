// The inputs d, z and rho of a paged call: d and z of one shape (..., n),
// rho a scalar or of shape (...); page k the problem d[idx], z[idx],
// rho[idx] for the k-th index idx of the leading axes in C order.
#pragma once

#include <pybind11/numpy.h>

#include <cstdint>
#include <string>

#include "python/arrays.h"
#include "solver/types.h"

namespace sorvenat::python {

struct PagedInputs {
  py::array_t<double, py::array::c_style> d, z, rho;
  Shape pages_shape;  // d's shape without its last axis
  index_t n = 0;
  std::int64_t pages = 0;
  bool rho_per_page = false;

  const double* d_of(std::int64_t k) const { return d.data() + k * n; }
  const double* z_of(std::int64_t k) const { return z.data() + k * n; }
  double rho_of(std::int64_t k) const { return rho.data()[rho_per_page ? k : 0]; }
};

// Converts and checks, in this order: real data, d not a scalar, z's shape,
// rho's shape, n within index_t, finite values.
PagedInputs paged_inputs(py::handle d, py::handle z, py::handle rho);

// " (page (2, 1))" for page k of a stack, "" for a single problem: where a
// page's error happened, in the message.
std::string page_text(const PagedInputs& in, std::int64_t k);

// sorvenat:orderTooLarge when the eigenvectors, (..., n, n), cannot be
// made.
void check_order_with_vectors(const PagedInputs& in);

// The output w (..., n) and, with vectors, the stack (..., n, n) whose
// pages receive Q by columns.
py::array_t<double> new_eigenvalues(const PagedInputs& in);
py::array_t<double> new_eigenvector_pages(const PagedInputs& in);

}  // namespace sorvenat::python
