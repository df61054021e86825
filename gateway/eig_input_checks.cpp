#include "gateway/eig_input_checks.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "gateway/input_checks.h"
#include "gateway/input_rules.h"

namespace sorvenat::gateway {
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
std::optional<GatewayError> check_matrix(const mx_pointer* array, int input) {
  const mx_int ndims = MX_GETNDIMS(array);
  if (ndims <= 2) return std::nullopt;
  return failure("sorvenat:tooManyDimensions",
                 format("Input %d (%s) has %d dimensions; expected a vector or a matrix (one "
                        "problem per column).",
                        input + 1, kInputNames[input], ndims));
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

std::optional<GatewayError> check_rho_shape(Shape rho, std::int64_t pages) {
  const std::int64_t count = static_cast<std::int64_t>(rho.rows) * rho.cols;
  if (count == 0) {
    return failure("sorvenat:rhoEmpty",
                   "rho is empty; expected a scalar (or one value per column of d).");
  }
  if (count == 1 || (is_vector(rho) && count == pages)) return std::nullopt;
  if (pages == 1) {
    return failure("sorvenat:rhoSizeMismatch",
                   format("rho is %d-by-%d; expected a scalar.", rho.rows, rho.cols));
  }
  return failure("sorvenat:rhoSizeMismatch",
                 format("rho is %d-by-%d; expected a scalar or a vector of p = %lld values, one "
                        "per column of d.",
                        rho.rows, rho.cols, static_cast<long long>(pages)));
}

std::optional<GatewayError> check_rank_one_pages(const EigProblem& problem) {
  for (std::int64_t k = 0; k < problem.pages; ++k) {
    const double rho = problem.rho[problem.rho_per_page ? k : 0];
    auto fault = check_rank_one(problem.n, problem.z + k * problem.n, rho);
    if (!fault) continue;
    if (problem.pages > 1) {
      fault->message += format(" (column %lld)", static_cast<long long>(k + 1));
    }
    return fault;
  }
  return std::nullopt;
}

// Three inputs, or four with the option; at most two outputs.
std::optional<GatewayError> check_eig_counts(mx_int nlhs, mx_int nrhs) {
  if (nrhs > 4) {
    return failure("sorvenat:tooManyInputs",
                   format("Three inputs are taken, d, z and rho, and the option '%s', but got "
                          "%d.",
                          kAccurateOption, nrhs));
  }
  return check_counts(nlhs, nrhs < 3 ? nrhs : 3);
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

}  // namespace

std::optional<GatewayError> check_eig_inputs(mx_int nlhs, mx_int nrhs, const mx_pointer* prhs,
                                             EigProblem& problem) {
  if (auto fault = check_eig_counts(nlhs, nrhs)) return fault;
  bool accurate = false;
  if (nrhs == 4) {
    if (auto fault = check_option(&prhs[3], accurate)) return fault;
  }
  for (int input = 0; input < 3; ++input) {
    if (auto fault = check_real_full_double(&prhs[input], input)) return fault;
  }
  for (int input = 0; input < 3; ++input) {
    if (auto fault = check_matrix(&prhs[input], input)) return fault;
  }
  const Shape d_shape = shape_of(&prhs[0]);
  index_t n = 0;
  std::int64_t pages = 1;
  order_and_pages(d_shape, n, pages);
  if (auto fault = check_z_shape(d_shape, shape_of(&prhs[1]), n, pages)) return fault;
  const Shape rho_shape = shape_of(&prhs[2]);
  if (auto fault = check_rho_shape(rho_shape, pages)) return fault;
  const std::int64_t rho_count = static_cast<std::int64_t>(rho_shape.rows) * rho_shape.cols;

  const std::int64_t count = static_cast<std::int64_t>(n) * pages;
  const double* d = nullptr;
  const double* z = nullptr;
  const double* rho = nullptr;
  if (count > 0) {
    if (auto fault = data_of(&prhs[0], 0, d)) return fault;
    if (auto fault = data_of(&prhs[1], 1, z)) return fault;
  }
  if (auto fault = data_of(&prhs[2], 2, rho)) return fault;

  // Element counts of an input fit index_t: each is one array's rows*cols
  // as the host reports them in 32 bits, checked below for the product.
  if (count > std::numeric_limits<index_t>::max()) {
    return failure("sorvenat:orderTooLarge",
                   format("d has %lld elements; expected at most %d.",
                          static_cast<long long>(count), std::numeric_limits<index_t>::max()));
  }
  if (auto fault = check_finite(d, static_cast<index_t>(count), "d")) return fault;
  if (auto fault = check_finite(z, static_cast<index_t>(count), "z")) return fault;
  if (auto fault = check_finite(rho, static_cast<index_t>(rho_count), "rho")) return fault;

  // Q only when it is handed back (nlhs = 0 gives lambda as ans).
  const bool want_vectors = nlhs == 2;
  if (auto fault = check_order_with_vectors(n, pages, want_vectors)) return fault;

  problem.n = n;
  problem.pages = pages;
  problem.want_vectors = want_vectors;
  problem.d = d;
  problem.z = z;
  problem.rho = rho;
  problem.rho_per_page = rho_count > 1;
  problem.accurate = accurate;
  return check_rank_one_pages(problem);
}

}  // namespace sorvenat::gateway
