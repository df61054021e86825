#include "gateway/eig_input_checks.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "gateway/input_checks.h"
#include "gateway/input_rules.h"

namespace sorvenat::gateway {

const FormNames& names_of(EigForm form) {
  static constexpr FormNames kRankOne = {{"d", "z", "rho"},
                                         "d(1..n), z(1..n) and rho",
                                         "sorvenat:rhoEmpty",
                                         "sorvenat:rhoSizeMismatch"};
  static constexpr FormNames kArrowhead = {{"d", "z", "alpha"},
                                           "d(1..n), z(1..n) and alpha",
                                           "sorvenat:alphaEmpty",
                                           "sorvenat:alphaSizeMismatch"};
  return form == EigForm::kArrowhead ? kArrowhead : kRankOne;
}

namespace {

struct Shape {
  mx_int rows = 0;
  mx_int cols = 0;
};

Shape shape_of(const mx_pointer* array) {
  return Shape{MX_GETM(array), MX_GETN(array)};
}

bool is_vector(Shape s) {
  return s.rows == 1 || s.cols == 1 || (s.rows == 0 && s.cols == 0);
}

// Inputs are matrices: an N-d array is refused before its columns (every
// dimension after the first, multiplied) are taken for pages.
std::optional<GatewayError> check_matrix(const mx_pointer* array, int input,
                                         const FormNames& names) {
  const mx_int ndims = MX_GETNDIMS(array);
  if (ndims <= 2) return std::nullopt;
  return failure("sorvenat:tooManyDimensions",
                 format("Input %d (%s) has %d dimensions; expected a vector or a matrix (one "
                        "problem per column).",
                        input + 1, names.inputs[input], ndims));
}

// n and p from d: a row or a column (or []) is one problem of its length;
// an n-by-p matrix with n, p > 1 is p problems of order n, one per column.
void order_and_pages(Shape d, index_t& n, std::int64_t& pages) {
  if (d.rows == 0 && d.cols == 0) {
    n = 0;
    pages = 1;
  } else if (d.rows == 1 || d.cols == 1) {
    n = d.rows == 1 ? d.cols : d.rows;
    pages = 1;
  } else {
    n = d.rows;
    pages = d.cols;
  }
}

std::optional<GatewayError> check_z_shape(Shape d, Shape z, index_t n, std::int64_t pages) {
  const bool fits = pages == 1 ? is_vector(z) && static_cast<std::int64_t>(z.rows) * z.cols == n
                               : z.rows == d.rows && z.cols == d.cols;
  if (fits) return std::nullopt;
  if (pages == 1) {
    return failure("sorvenat:sizeMismatch",
                   format("z is %d-by-%d; expected a vector of n = %d elements (row or column), "
                          "as many as d.",
                          z.rows, z.cols, n));
  }
  return failure("sorvenat:sizeMismatch",
                 format("z is %d-by-%d; expected the size of d, %d-by-%d (one problem per "
                        "column).",
                        z.rows, z.cols, d.rows, d.cols));
}

// The third input, rho or alpha: a scalar, or one value per page.
std::optional<GatewayError> check_scalar_shape(Shape scalar, std::int64_t pages,
                                               const FormNames& names) {
  const char* name = names.inputs[2];
  const std::int64_t count = static_cast<std::int64_t>(scalar.rows) * scalar.cols;
  if (count == 0) {
    return failure(names.empty_id,
                   format("%s is empty; expected a scalar (or one value per column of d).", name));
  }
  if (count == 1 || (is_vector(scalar) && count == pages)) return std::nullopt;
  if (pages == 1) {
    return failure(names.size_id,
                   format("%s is %d-by-%d; expected a scalar.", name, scalar.rows, scalar.cols));
  }
  return failure(names.size_id,
                 format("%s is %d-by-%d; expected a scalar or a vector of p = %lld values, one "
                        "per column of d.",
                        name, scalar.rows, scalar.cols, static_cast<long long>(pages)));
}

// |z_j| of page k as the Hermitian solver forms them (arrow/hermitian_eig.h),
// so that the check sees the weights of the real problem it solves.
std::vector<double> moduli_of_page(const EigProblem& problem, std::int64_t k) {
  std::vector<double> modulus(static_cast<std::size_t>(problem.n));
  const std::complex<double>* z = problem.z_complex.data + k * problem.n;
  for (std::size_t j = 0; j < modulus.size(); ++j)
    modulus[j] = std::hypot(z[j].real(), z[j].imag());
  return modulus;
}

// diag(d) + rho*z*z' a double matrix on every page (the arrowhead's
// entries are the inputs' own, finite already).
std::optional<GatewayError> check_rank_one_pages(const EigProblem& problem) {
  if (problem.form != EigForm::kRankOne) return std::nullopt;
  for (std::int64_t k = 0; k < problem.pages; ++k) {
    const double rho = problem.scalar[problem.scalar_per_page ? k : 0];
    auto fault = problem.complex ? check_rank_one(problem.n, moduli_of_page(problem, k).data(), rho)
                                 : check_rank_one(problem.n, problem.z + k * problem.n, rho);
    if (!fault) continue;
    if (problem.pages > 1) {
      fault->message += format(" (column %lld)", static_cast<long long>(k + 1));
    }
    return fault;
  }
  return std::nullopt;
}

// Three inputs, or four with the option; at most two outputs.
std::optional<GatewayError> check_eig_counts(mx_int nlhs, mx_int nrhs, const FormNames& names) {
  if (nrhs > 4) {
    return failure("sorvenat:tooManyInputs",
                   format("Three inputs are taken, d, z and %s, and the option '%s', but got "
                          "%d.",
                          names.inputs[2], kAccurateOption, nrhs));
  }
  return check_counts(nlhs, nrhs < 3 ? nrhs : 3, names.inputs[2]);
}

// text is the option's name in any mix of cases ('Accurate', 'ACCURATE'), as
// a MATLAB function takes its options.
bool same_letters(std::string_view text) {
  const std::string_view option = kAccurateOption;
  if (text.size() != option.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c =
        text[k] >= 'A' && text[k] <= 'Z' ? static_cast<char>(text[k] - 'A' + 'a') : text[k];
    if (c != option[k]) return false;
  }
  return true;
}

// The fourth input: the char row 'accurate' (in any case) and nothing else.
std::optional<GatewayError> check_option(const mx_pointer* array, bool& accurate) {
  constexpr mx_int kLength = sizeof kAccurateOption - 1;
  const bool is_char = *array != 0 && MXISCHAR(array) != 0;
  if (!is_char || MX_GETNDIMS(array) != 2 || MX_GETM(array) != 1) {
    return failure("sorvenat:badOption",
                   format("Input 4 is not a character row; expected the option '%s' (or no "
                          "fourth input).",
                          kAccurateOption));
  }
  // The text itself, up to 32 characters of it, for the message.
  constexpr mx_int kShown = 32;
  char text[kShown + 1] = {};
  const mx_int length = kShown;
  const bool fitted = MX_GETSTRING(array, text, &length, kShown) == 0;
  const mx_int columns = MX_GETN(array);
  if (fitted && columns == kLength && same_letters(std::string_view(text, kLength))) {
    accurate = true;
    return std::nullopt;
  }
  const mx_int shown = columns < kShown ? columns : kShown;
  return failure(
      "sorvenat:badOption",
      format("Input 4 is '%.*s'%s; expected the option '%s' (or no fourth input).",
             static_cast<int>(shown), text, columns > kShown ? "..." : "", kAccurateOption));
}

// z, real or complex: its data, finite, in the problem.
std::optional<GatewayError> read_z(const mx_pointer* array, std::int64_t count,
                                   const FormNames& names, EigProblem& problem) {
  problem.complex = MXISCOMPLEX(array) != 0;
  if (!problem.complex) {
    if (count > 0) {
      if (auto fault = data_of(array, 1, names.inputs[1], problem.z)) return fault;
    }
    return check_finite(problem.z, static_cast<index_t>(count), "z", names.finite);
  }
  // Twice as many doubles as elements, all of them counted in index_t.
  if (count > std::numeric_limits<index_t>::max() / 2) {
    return failure("sorvenat:orderTooLarge",
                   format("z has %lld complex elements; expected at most %d.",
                          static_cast<long long>(count), std::numeric_limits<index_t>::max() / 2));
  }
  if (auto fault = complex_data_of(array, 1, names.inputs[1], count, problem.z_complex)) {
    return fault;
  }
  return check_finite_complex(reinterpret_cast<const double*>(problem.z_complex.data),
                              static_cast<index_t>(count), "z", names.finite);
}

}  // namespace

std::optional<GatewayError> check_eig_inputs(EigForm form, mx_int nlhs, mx_int nrhs,
                                             const mx_pointer* prhs, EigProblem& problem) {
  const FormNames& names = names_of(form);
  if (auto fault = check_eig_counts(nlhs, nrhs, names)) return fault;
  bool accurate = false;
  if (nrhs == 4) {
    if (auto fault = check_option(&prhs[3], accurate)) return fault;
  }
  // z alone may be complex: d, rho and alpha are the real diagonal and
  // scalar of a Hermitian matrix.
  for (int input = 0; input < 3; ++input) {
    auto fault = input == 1 ? check_full_double(&prhs[input], input, names.inputs[input])
                            : check_real_full_double(&prhs[input], input, names.inputs[input]);
    if (fault) return fault;
  }
  for (int input = 0; input < 3; ++input) {
    if (auto fault = check_matrix(&prhs[input], input, names)) return fault;
  }
  const Shape d_shape = shape_of(&prhs[0]);
  index_t n = 0;
  std::int64_t pages = 1;
  order_and_pages(d_shape, n, pages);
  if (auto fault = check_z_shape(d_shape, shape_of(&prhs[1]), n, pages)) return fault;
  const Shape scalar_shape = shape_of(&prhs[2]);
  if (auto fault = check_scalar_shape(scalar_shape, pages, names)) return fault;
  const std::int64_t scalar_count =
      static_cast<std::int64_t>(scalar_shape.rows) * scalar_shape.cols;

  const std::int64_t count = static_cast<std::int64_t>(n) * pages;
  const double* d = nullptr;
  const double* scalar = nullptr;
  if (count > 0) {
    if (auto fault = data_of(&prhs[0], 0, names.inputs[0], d)) return fault;
  }
  if (auto fault = data_of(&prhs[2], 2, names.inputs[2], scalar)) return fault;

  // Element counts of an input fit index_t: each is one array's rows*cols
  // as the host reports them in 32 bits, checked below for the product.
  if (count > std::numeric_limits<index_t>::max()) {
    return failure("sorvenat:orderTooLarge",
                   format("d has %lld elements; expected at most %d.",
                          static_cast<long long>(count), std::numeric_limits<index_t>::max()));
  }
  if (auto fault = check_finite(d, static_cast<index_t>(count), "d", names.finite)) return fault;
  if (auto fault = read_z(&prhs[1], count, names, problem)) return fault;
  if (auto fault =
          check_finite(scalar, static_cast<index_t>(scalar_count), names.inputs[2], names.finite)) {
    return fault;
  }

  // Q only when it is handed back (nlhs = 0 gives lambda as ans). The
  // arrowhead's order n + 1 stays within index_t: n is at most that limit
  // here, and the order with vectors is checked against the doors' limit.
  const bool want_vectors = nlhs == 2;
  const index_t order = form == EigForm::kArrowhead ? n + 1 : n;
  if (form == EigForm::kArrowhead && n == std::numeric_limits<index_t>::max()) {
    return failure("sorvenat:orderTooLarge", format("d has %d elements; expected fewer.", n));
  }
  if (auto fault = check_order_with_vectors(order, pages, want_vectors)) return fault;

  problem.form = form;
  problem.n = n;
  problem.order = order;
  problem.pages = pages;
  problem.want_vectors = want_vectors;
  problem.d = d;
  problem.scalar = scalar;
  problem.scalar_per_page = scalar_count > 1;
  problem.accurate = accurate;
  return check_rank_one_pages(problem);
}

}  // namespace sorvenat::gateway
