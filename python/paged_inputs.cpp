#include "python/paged_inputs.h"

#include <cstddef>
#include <limits>

#include "contract/order_limits.h"
#include "python/errors.h"

namespace sorvenat::python {
namespace {

constexpr const char kInputs[] = "d, z and rho";

bool rho_fits(const Shape& rho_shape, const Shape& pages_shape, bool& per_page) {
  per_page = !rho_shape.empty();
  if (rho_shape.empty()) return true;
  if (rho_shape == pages_shape) return true;
  // A single value in any shape, as NumPy broadcasts (1,) over every page.
  per_page = false;
  return count_of(rho_shape) == 1;
}

}  // namespace

PagedInputs paged_inputs(py::handle d, py::handle z, py::handle rho) {
  PagedInputs in;
  in.d = real_array(d, "d");
  in.z = real_array(z, "z");
  in.rho = real_array(rho, "rho");
  const Shape d_shape = shape_of(in.d);
  if (d_shape.empty()) {
    fail("sorvenat:dNotVector",
         "d is a scalar; expected an array of shape (n,), or (..., n) for a stack of problems.");
  }
  const Shape z_shape = shape_of(in.z);
  if (z_shape != d_shape) {
    fail("sorvenat:sizeMismatch", format("z has shape %s; expected the shape of d, %s.",
                                         shape_text(z_shape).c_str(), shape_text(d_shape).c_str()));
  }
  in.pages_shape.assign(d_shape.begin(), d_shape.end() - 1);
  in.pages = count_of(in.pages_shape);
  const Shape rho_shape = shape_of(in.rho);
  if (!rho_fits(rho_shape, in.pages_shape, in.rho_per_page)) {
    if (count_of(rho_shape) == 0 && in.pages > 0) {
      fail("sorvenat:rhoEmpty",
           format("rho is empty; expected a scalar or one value per problem, shape %s.",
                  shape_text(in.pages_shape).c_str()));
    }
    fail("sorvenat:rhoSizeMismatch",
         format("rho has shape %s; expected a scalar or one value per problem, shape %s (the "
                "shape of d without its last axis).",
                shape_text(rho_shape).c_str(), shape_text(in.pages_shape).c_str()));
  }
  const py::ssize_t n = d_shape.back();
  if (n > std::numeric_limits<index_t>::max()) {
    fail("sorvenat:orderTooLarge",
         format("n = %lld; expected at most %d.", static_cast<long long>(n),
                std::numeric_limits<index_t>::max()));
  }
  in.n = static_cast<index_t>(n);
  check_finite(in.d, "d", kInputs);
  check_finite(in.z, "z", kInputs);
  check_finite(in.rho, "rho", kInputs);
  return in;
}

std::string page_text(const PagedInputs& in, std::int64_t k) {
  if (in.pages_shape.empty()) return "";
  std::string index = element_text("", in.pages_shape, k);  // "[2, 1]"
  return " (page (" + index.substr(1, index.size() - 2) +
         (in.pages_shape.size() == 1 ? ",))" : "))");
}

void check_order_with_vectors(const PagedInputs& in) {
  if (in.n > kMaxOrderWithVectors) {
    fail("sorvenat:orderTooLarge",
         format("n = %d is too large for eigenvectors (the n-by-n arrays are limited to n <= %d); "
                "expected eigvals_only=True or a smaller n.",
                in.n, kMaxOrderWithVectors));
  }
  // n^2 <= 2^31, so n^2 * pages overflows 64 bits only beyond 2^32 pages.
  const auto addressable =
      static_cast<std::int64_t>(std::numeric_limits<std::ptrdiff_t>::max() / sizeof(double));
  const std::int64_t per_page = static_cast<std::int64_t>(in.n) * in.n;
  if (per_page > 0 && in.pages > addressable / per_page) {
    fail("sorvenat:orderTooLarge",
         format("the eigenvectors would be %lld pages of %d-by-%d, too large an array; expected "
                "eigvals_only=True or fewer pages.",
                static_cast<long long>(in.pages), in.n, in.n));
  }
}

py::array_t<double> new_eigenvalues(const PagedInputs& in) {
  return new_array(shape_of(in.d));
}

py::array_t<double> new_eigenvector_pages(const PagedInputs& in) {
  Shape shape = shape_of(in.d);
  shape.push_back(in.n);
  return new_array(shape);
}

}  // namespace sorvenat::python
