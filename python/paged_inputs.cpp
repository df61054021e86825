/*
 * Turns the Python arguments of a paged call into contiguous arrays with one agreed shape, and
 * makes the output arrays to match. paged_inputs converts first, then compares shapes, bounds the
 * order and looks for non-finite values last, so the first rule broken in that order names the
 * error. The other functions work on the PagedInputs it returns. check_order_with_vectors belongs
 * before new_eigenvector_pages, which does no size check itself.
 */
#include "python/paged_inputs.h"

#include <cstddef>
#include <limits>

#include "contract/order_limits.h"
#include "python/errors.h"

namespace sorvenat::python {
namespace {

// per_page decides how rho_of indexes: true reads element k, false reads element 0 for every page.
// With pages of shape (4,), a rho of shape (4,) sets it true, one of shape (1, 1) leaves it false,
// and one of shape (2,) is refused.
bool rho_fits(const Shape& rho_shape, const Shape& pages_shape, bool& per_page) {
  per_page = !rho_shape.empty();
  if (rho_shape.empty()) return true;
  if (rho_shape == pages_shape) return true;
  // A single value in any shape, as NumPy broadcasts (1,) over every page.
  per_page = false;
  return count_of(rho_shape) == 1;
}

// d and the scalar of a Hermitian problem are real: a complex one is
// refused saying which input may be complex.
void check_real(py::handle x, const char* name, const PagedForm& form) {
  if (!form.complex_weights || !is_complex(x)) return;
  fail("sorvenat:notRealFullDouble",
       format("%s is complex; expected real %s (of the Hermitian problem only z is complex, d "
              "and %s are real).",
              name, name, form.scalar));
}

}  // namespace

PagedInputs paged_inputs(py::handle d, py::handle z, py::handle scalar, const PagedForm& form) {
  PagedInputs in;
  check_real(d, "d", form);
  in.d = real_array(d, "d");
  in.complex = form.complex_weights && is_complex(z);
  if (in.complex) {
    in.zc = complex_array(z, "z");
  } else {
    in.z = real_array(z, "z");
  }
  check_real(scalar, form.scalar, form);
  in.rho = real_array(scalar, form.scalar);
  const Shape d_shape = shape_of(in.d);
  if (d_shape.empty()) {
    fail("sorvenat:dNotVector",
         "d is a scalar; expected an array of shape (n,), or (..., n) for a stack of problems.");
  }
  const Shape z_shape = in.complex ? shape_of(in.zc) : shape_of(in.z);
  if (z_shape != d_shape) {
    fail("sorvenat:sizeMismatch", format("z has shape %s; expected the shape of d, %s.",
                                         shape_text(z_shape).c_str(), shape_text(d_shape).c_str()));
  }
  in.pages_shape.assign(d_shape.begin(), d_shape.end() - 1);
  in.pages = count_of(in.pages_shape);
  const Shape rho_shape = shape_of(in.rho);
  if (!rho_fits(rho_shape, in.pages_shape, in.rho_per_page)) {
    // An empty scalar has its own identifier only when there are pages needing a value; with no
    // pages, a shape that does not fit is an ordinary mismatch.
    if (count_of(rho_shape) == 0 && in.pages > 0) {
      fail(form.scalar_empty,
           format("%s is empty; expected a scalar or one value per problem, shape %s.", form.scalar,
                  shape_text(in.pages_shape).c_str()));
    }
    fail(form.scalar_mismatch,
         format("%s has shape %s; expected a scalar or one value per problem, shape %s (the "
                "shape of d without its last axis).",
                form.scalar, shape_text(rho_shape).c_str(), shape_text(in.pages_shape).c_str()));
  }
  const py::ssize_t n = d_shape.back();
  // The border is taken off the limit so that n + border below still fits index_t; n is compared
  // in its wider type before it is narrowed.
  const py::ssize_t largest = std::numeric_limits<index_t>::max() - form.border;
  if (n > largest) {
    fail("sorvenat:orderTooLarge",
         format("n = %lld; expected at most %lld.", static_cast<long long>(n),
                static_cast<long long>(largest)));
  }
  in.n = static_cast<index_t>(n);
  in.order = in.n + form.border;
  check_finite(in.d, "d", form.inputs);
  if (in.complex) {
    check_finite(in.zc, "z", form.inputs);
  } else {
    check_finite(in.z, "z", form.inputs);
  }
  check_finite(in.rho, form.scalar, form.inputs);
  return in;
}

std::string page_text(const PagedInputs& in, std::int64_t k) {
  if (in.pages_shape.empty()) return "";
  // The brackets are cut off and Python's tuple form is put around the index. For pages of shape
  // (3, 2), k = 5 gives " (page (2, 1))"; a single axis keeps the tuple's comma, as in " (page
  // (3,))".
  std::string index = element_text("", in.pages_shape, k);  // "[2, 1]"
  return " (page (" + index.substr(1, index.size() - 2) +
         (in.pages_shape.size() == 1 ? ",))" : "))");
}

void check_order_with_vectors(const PagedInputs& in) {
  if (in.order > kMaxOrderWithVectors) {
    const index_t largest = kMaxOrderWithVectors - (in.order - in.n);
    fail("sorvenat:orderTooLarge",
         format("n = %d is too large for eigenvectors (arrays of %d-by-%d; n is limited to %d); "
                "expected eigvals_only=True or a smaller n.",
                in.n, in.order, in.order, largest));
  }
  // A page is below 2^32 doubles (order <= 46340), so nothing here
  // overflows 64 bits.
  const auto addressable =
      static_cast<std::int64_t>(std::numeric_limits<std::ptrdiff_t>::max() / sizeof(double));
  // Counted in doubles, a complex entry being two: order 1000 takes 1,000,000 per page when real
  // and 2,000,000 when complex. Dividing the limit by this avoids a product with in.pages that
  // could overflow, and the test for zero guards the division when the order is 0.
  const std::int64_t per_page =
      static_cast<std::int64_t>(in.order) * in.order * (in.complex ? 2 : 1);
  if (per_page > 0 && in.pages > addressable / per_page) {
    fail("sorvenat:orderTooLarge",
         format("the eigenvectors would be %lld pages of %d-by-%d, too large an array; expected "
                "eigvals_only=True or fewer pages.",
                static_cast<long long>(in.pages), in.order, in.order));
  }
}

py::array_t<double> new_eigenvalues(const PagedInputs& in) {
  Shape shape = shape_of(in.d);
  shape.back() = in.order;
  return new_array(shape);
}

// The last axis of d becomes the order and is then repeated: d of shape (5, 3) with a border of 1
// gives (5, 4, 4). The entry type must agree with the Entry that solve_stack casts the data to.
py::array new_eigenvector_pages(const PagedInputs& in) {
  Shape shape = shape_of(in.d);
  shape.back() = in.order;
  shape.push_back(in.order);
  if (in.complex) return py::array_t<std::complex<double>>(shape);
  return new_array(shape);
}

}  // namespace sorvenat::python
