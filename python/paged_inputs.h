// The inputs d, z and rho (or alpha) of a paged call: d and z of one shape
// (..., n), the scalar one value or of shape (...); page k the problem
// d[idx], z[idx], rho[idx] for the k-th index idx of the leading axes in C
// order. z may be complex where the form takes it (the Hermitian problems).
#pragma once

#include <pybind11/numpy.h>

#include <complex>
#include <cstdint>
#include <string>

#include "python/arrays.h"
#include "solver/types.h"

namespace sorvenat::python {

// What a paged function takes: its scalar's name and identifiers, whether z
// may be complex, and the order of its matrix beyond n (1 for the
// arrowhead's last row and column).
struct PagedForm {
  const char* scalar;           // "rho" or "alpha"
  const char* scalar_empty;     // identifier of an empty scalar with pages
  const char* scalar_mismatch;  // identifier of a scalar of another shape
  const char* inputs;           // every input, for the messages
  bool complex_weights;
  index_t border;
};

inline constexpr PagedForm kExactForm{
    "rho", "sorvenat:rhoEmpty", "sorvenat:rhoSizeMismatch", "d, z and rho", false, 0};
inline constexpr PagedForm kRankOneForm{
    "rho", "sorvenat:rhoEmpty", "sorvenat:rhoSizeMismatch", "d, z and rho", true, 0};
inline constexpr PagedForm kArrowheadForm{
    "alpha", "sorvenat:alphaEmpty", "sorvenat:alphaSizeMismatch", "d, z and alpha", true, 1};

struct PagedInputs {
  py::array_t<double, py::array::c_style> d, z, rho;         // rho: rho or alpha
  py::array_t<std::complex<double>, py::array::c_style> zc;  // z when complex (z then empty)
  bool complex = false;
  Shape pages_shape;  // d's shape without its last axis
  index_t n = 0;
  index_t order = 0;  // of each page's matrix: n + the form's border
  std::int64_t pages = 0;
  bool rho_per_page = false;

  const double* d_of(std::int64_t k) const { return d.data() + k * n; }
  const double* z_of(std::int64_t k) const { return z.data() + k * n; }
  const std::complex<double>* zc_of(std::int64_t k) const { return zc.data() + k * n; }
  double rho_of(std::int64_t k) const { return rho.data()[rho_per_page ? k : 0]; }
};

// Converts and checks, in this order: real data (z complex where the form
// takes it), d not a scalar, z's shape, the scalar's shape, the order
// within index_t, finite values.
PagedInputs paged_inputs(py::handle d, py::handle z, py::handle scalar, const PagedForm& form);

// " (page (2, 1))" for page k of a stack, "" for a single problem: where a
// page's error happened, in the message.
std::string page_text(const PagedInputs& in, std::int64_t k);

// sorvenat:orderTooLarge when the eigenvectors, (..., order, order), cannot
// be made.
void check_order_with_vectors(const PagedInputs& in);

// The output w (..., order) and, with vectors, the stack (..., order,
// order), float64 or (z complex) complex128, whose pages receive Q by
// columns.
py::array_t<double> new_eigenvalues(const PagedInputs& in);
py::array new_eigenvector_pages(const PagedInputs& in);

}  // namespace sorvenat::python
