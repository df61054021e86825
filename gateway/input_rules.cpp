/*
 * Rules for single inputs, each returning nothing when the input passes or an error with
 * identifier and text when it does not. The array checks must run in order: first that the handle
 * is a full double array, then its shape and data pointer, and only then its values. The value
 * checks take plain pointers and leave the numeric tests and most of their wording to the contract
 * functions. Nothing here changes an input or creates a host array.
 */
#include "gateway/input_rules.h"

#include <cmath>
#include <limits>
#include <utility>

#include "contract/data_checks.h"
#include "contract/fault_messages.h"
#include "contract/order_limits.h"

namespace sorvenat::gateway {

GatewayError failure(const char* identifier, std::string message) {
  return GatewayError{identifier, std::move(message)};
}

// Both factors are widened before the product: 50000-by-50000 is 2.5e9 elements, more than a
// 32-bit integer holds.
std::int64_t element_count(const mx_pointer* array) {
  return static_cast<std::int64_t>(MX_GETM(array)) * static_cast<std::int64_t>(MX_GETN(array));
}

std::optional<GatewayError> check_counts(mx_int nlhs, mx_int nrhs, const char* scalar) {
  if (nrhs < 3) {
    return failure("sorvenat:notEnoughInputs",
                   format("Three inputs are needed, d, z and %s, but got %d.", scalar, nrhs));
  }
  if (nrhs > 3) {
    return failure(
        "sorvenat:tooManyInputs",
        format("Exactly three inputs are taken, d, z and %s, but got %d.", scalar, nrhs));
  }
  // 0, 1 and 2 outputs all pass; the callers decide what 0 means.
  if (nlhs > 2) {
    return failure(
        "sorvenat:tooManyOutputs",
        format("At most two outputs are returned, lambda and Q, but %d were requested.", nlhs));
  }
  return std::nullopt;
}

// The name comes from kInputNames, so input must be 0, 1 or 2 here.
std::optional<GatewayError> check_real_full_double(const mx_pointer* array, int input) {
  return check_real_full_double(array, input, kInputNames[input]);
}

namespace {

// What keeps the array from being a full double array (real as well, when
// real is set), or null.
const char* double_array_fault(const mx_pointer* array, bool real) {
  // The zero handle is tested first because the other questions need an array to ask about. Only
  // the first fault is named: a complex sparse array is "complex" when real is set and "sparse"
  // otherwise.
  if (*array == 0) return "missing";
  if (MXISDOUBLE(array) == 0) return "not of class double";
  if (real && MXISCOMPLEX(array) != 0) return "complex";
  if (MXISSPARSE(array) != 0) return "sparse";
  return nullptr;
}

}  // namespace

std::optional<GatewayError> check_full_double(const mx_pointer* array, int input,
                                              const char* name) {
  const char* what = double_array_fault(array, false);
  if (what == nullptr) return std::nullopt;
  return failure("sorvenat:notRealFullDouble",
                 format("Input %d (%s) is %s; expected a full (not sparse) double array, real or "
                        "complex.",
                        input + 1, name, what));
}

std::optional<GatewayError> check_real_full_double(const mx_pointer* array, int input,
                                                   const char* name) {
  const char* what = double_array_fault(array, true);
  if (what == nullptr) return std::nullopt;
  return failure("sorvenat:notRealFullDouble",
                 format("Input %d (%s) is %s; expected a real, full (not sparse) double array.",
                        input + 1, name, what));
}

std::optional<GatewayError> data_of(const mx_pointer* array, int input, const double*& data) {
  return data_of(array, input, kInputNames[input], data);
}

std::optional<GatewayError> data_of(const mx_pointer* array, int input, const char* name,
                                    const double*& data) {
  // data is overwritten even on failure, with null, so a caller must look at the returned error
  // before it reads through data.
  data = MXGETPR(array);
  if (data != nullptr) return std::nullopt;
  return failure(
      "sorvenat:inputUnreadable",
      format("The host gave no data for input %d (%s); expected its elements.", input + 1, name));
}

std::optional<GatewayError> check_finite(const double* x, index_t count, const char* name,
                                         const char* inputs) {
  // A negative index means that every element is finite. x is indexed only for an element that was
  // found, so it may be null when count is 0.
  const index_t j = contract::first_non_finite(x, count);
  if (j < 0) return std::nullopt;
  return failure("sorvenat:notFinite",
                 contract::not_finite_message(
                     contract::element_name(name, j, contract::Counting::kFromOne), x[j], inputs));
}

std::optional<GatewayError> check_finite_complex(const double* x, index_t count, const char* name,
                                                 const char* inputs) {
  // 2 count doubles: count is at most half of index_t's range (the doors'
  // element limit for a complex input).
  const index_t part = contract::first_non_finite(x, 2 * count);
  if (part < 0) return std::nullopt;
  // part counts doubles, two per element: part = 5 is the imaginary part of element 2, which the
  // message calls element 3. The value quoted is that part alone.
  return failure(
      "sorvenat:notFinite",
      contract::not_finite_message(
          contract::element_name(name, part / 2, contract::Counting::kFromOne), x[part], inputs));
}

std::optional<GatewayError> check_rank_one(index_t n, const double* z, double rho) {
  if (contract::rank_one_representable(n, z, rho)) return std::nullopt;
  return failure("sorvenat:rankOneOverflow", contract::rank_one_overflow_message());
}

std::optional<GatewayError> vector_order(const mx_pointer* array, const char* identifier,
                                         const char* name, const char* what, index_t& n) {
  const mx_int rows = MX_GETM(array);
  const mx_int cols = MX_GETN(array);
  // An empty array of any shape, such as 0-by-5, is order 0 and not a shape fault. This has to
  // come before the vector test, which would take 0-by-1 for a vector.
  if (rows == 0 || cols == 0) {
    n = 0;
  } else if (rows == 1 || cols == 1) {
    // The longer side is the order: 1-by-4 and 4-by-1 both give 4. Since the columns count all
    // later dimensions, 1-by-2-by-3 reads as 1-by-6 and gives 6.
    n = rows == 1 ? cols : rows;
  } else {
    return failure(identifier,
                   format("%s is %d-by-%d; expected a vector of %s.", name, rows, cols, what));
  }
  return std::nullopt;
}

std::optional<GatewayError> check_order_with_vectors(index_t n, std::int64_t pages,
                                                     bool want_vectors) {
  if (!want_vectors) return std::nullopt;
  // This bound has to come before the products below, whose 64-bit arithmetic relies on a limited
  // n.
  if (n > kMaxOrderWithVectors) {
    return failure("sorvenat:orderTooLarge",
                   contract::vectors_too_large_message(n, kMaxOrderWithVectors,
                                                       "at most one output (eigenvalues only)"));
  }
  // In integers: n^2 <= 2^31 and p < 2^31, so n^2 p fits 64 bits (and no
  // 64-bit integer becomes a double, which 32-bit x86 would do on x87).
  const std::int64_t elements = static_cast<std::int64_t>(n) * n * pages;
  const auto addressable =
      static_cast<std::int64_t>(std::numeric_limits<std::ptrdiff_t>::max() / sizeof(double));
  // The two limits are separate: n = 1000 with 3000000 pages makes 3e9 columns, over the
  // 2147483647 the host can count, although a 64-bit system could address the 3e12 elements.
  if (static_cast<std::int64_t>(n) * pages > std::numeric_limits<mx_int>::max() ||
      elements > addressable) {
    return failure("sorvenat:orderTooLarge",
                   format("Q would be %d-by-%d-by-%lld, too large an array; expected at most one "
                          "output (eigenvalues only) or fewer pages.",
                          n, n, static_cast<long long>(pages)));
  }
  return std::nullopt;
}

}  // namespace sorvenat::gateway
