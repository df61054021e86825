/*
 * Checks the arguments of a C call, keeps inputs apart from outputs that share their storage, and
 * overwrites the outputs of a call that failed. A check returns SORVENAT_OK or the code it passed
 * to fail, so a caller can stop at the first refusal. check_arguments has to come first: the later
 * checks read d and z, take the order as index_t and count on ldq >= n. After them
 * apart_from_outputs gives the pointers to read from, and mark_failed serves the error path.
 */
#include "capi/arguments.h"

#include <sorvenat/sorvenat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "capi/messages.h"
#include "contract/data_checks.h"
#include "contract/fault_messages.h"
#include "contract/order_limits.h"

namespace sorvenat::capi {

bool addressable(std::ptrdiff_t rows, std::ptrdiff_t columns, std::ptrdiff_t ld) {
  // With one column ld plays no part in the last element's position, and the division below would
  // be by zero.
  if (columns <= 1) return true;
  // The last element, (columns - 1) ld + rows - 1, below the largest count
  // of doubles, without overflow (ld >= rows >= 0).
  constexpr auto kLimit = static_cast<std::ptrdiff_t>(std::numeric_limits<std::ptrdiff_t>::max() /
                                                      static_cast<std::ptrdiff_t>(sizeof(double)));
  // Dividing the limit avoids forming the product: for a limit of 100, 10 rows and 4 columns, ld
  // may reach (100 - 10) / 3 = 30, since 3 * 30 + 10 = 100.
  return ld <= (kLimit - rows) / (columns - 1);
}

// The pattern may use one or both numbers, each as %lld; a spare argument is ignored. Text beyond
// 255 characters is cut.
std::string text(const char* pattern, long long a, long long b) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, pattern, a, b);
  return buffer;
}

int check_arguments(const double* d, const double* z, const Outputs& out) {
  const auto n = static_cast<long long>(out.n);
  if (out.n < 0) return fail(SORVENAT_INVALID_ARGUMENT, text("n = %lld; expected n >= 0.", n, 0));
  if (out.n > 0 && out.lambda == nullptr) {
    return fail(SORVENAT_INVALID_ARGUMENT,
                text("lambda is NULL with n = %lld; expected room for n eigenvalues.", n, 0));
  }
  // The leading dimension must be at least 1 even when n = 0, but is not looked at when no Q is
  // wanted.
  if (out.q != nullptr && out.ldq < std::max<std::ptrdiff_t>(1, out.n)) {
    return fail(SORVENAT_INVALID_ARGUMENT,
                text("ldq = %lld with n = %lld; expected ldq >= max(1, n).",
                     static_cast<long long>(out.ldq), n));
  }
  if (out.n > 0 && (d == nullptr || z == nullptr)) {
    return fail(SORVENAT_INPUT_UNREADABLE,
                text(d == nullptr ? "d is NULL with n = %lld; expected its n elements."
                                  : "z is NULL with n = %lld; expected its n elements.",
                     n, 0));
  }
  // This must pass before the order is narrowed to index_t, or a large n would change its value.
  if (out.n > std::numeric_limits<index_t>::max()) {
    return fail(SORVENAT_ORDER_TOO_LARGE,
                text("n = %lld; expected n <= %lld.", n, std::numeric_limits<index_t>::max()));
  }
  return SORVENAT_OK;
}

int refuse_not_finite(const char* name, const double* x, index_t count, const char* inputs) {
  const index_t j = contract::first_non_finite(x, count);
  if (j < 0) return SORVENAT_OK;
  // Both tests are needed: d or z of order 1 also has count 1, yet is still named with its index.
  const std::string element = count == 1 && std::strcmp(name, "rho") == 0
                                  ? std::string(name)
                                  : contract::element_name(name, j, contract::Counting::kFromZero);
  return fail(SORVENAT_NOT_FINITE, contract::not_finite_message(element, x[j], inputs));
}

int check_finite(index_t n, const double* d, const double* z, double rho) {
  constexpr const char* kInputs = "d[0..n-1], z[0..n-1] and rho";
  if (const int code = refuse_not_finite("d", d, n, kInputs)) return code;
  if (const int code = refuse_not_finite("z", z, n, kInputs)) return code;
  return refuse_not_finite("rho", &rho, 1, kInputs);
}

int check_order_with_vectors(const Outputs& out) {
  if (out.q == nullptr) return SORVENAT_OK;
  if (out.n > kMaxOrderWithVectors) {
    return fail(SORVENAT_ORDER_TOO_LARGE,
                contract::vectors_too_large_message(out.n, kMaxOrderWithVectors,
                                                    "q = NULL (eigenvalues only)"));
  }
  // Relies on ldq >= n from check_arguments, as addressable assumes ld >= rows.
  if (!addressable(out.n, out.n, out.ldq)) {
    return fail(SORVENAT_ORDER_TOO_LARGE,
                text("q of ldq = %lld by n = %lld is beyond the address space; expected a "
                     "smaller ldq.",
                     static_cast<long long>(out.ldq), static_cast<long long>(out.n)));
  }
  return SORVENAT_OK;
}

std::size_t extent(std::ptrdiff_t rows, std::ptrdiff_t columns, std::ptrdiff_t ld) {
  if (rows <= 0 || columns <= 0) return 0;
  // The padding after the last column is left out: 3 rows by 4 columns at ld = 5 span 3 * 5 + 3 =
  // 18 elements, not 20.
  return static_cast<std::size_t>(columns - 1) * static_cast<std::size_t>(ld) +
         static_cast<std::size_t>(rows);
}

namespace {

// Whether [a, a + a_count) and [b, b + b_count) share an element, compared
// as addresses (pointers into different arrays have no order of their own).
bool overlap(const double* a, std::size_t a_count, const double* b, std::size_t b_count) {
  if (a_count == 0 || b_count == 0) return false;
  const auto a_first = reinterpret_cast<std::uintptr_t>(a);
  const auto b_first = reinterpret_cast<std::uintptr_t>(b);
  // The ends are exclusive, so arrays that merely touch are apart: two doubles at address 1000 end
  // at 1016, where the next array may begin.
  return a_first < b_first + b_count * sizeof(double) &&
         b_first < a_first + a_count * sizeof(double);
}

}  // namespace

// The returned pointer may point into copy, so the caller must keep that vector alive and
// unchanged while it reads.
const double* apart_from_outputs(const double* x, std::size_t count, const Outputs& out,
                                 std::vector<double>& copy) {
  const bool shared = overlap(x, count, out.lambda, extent(out.n, 1, out.n)) ||
                      (out.q != nullptr && overlap(x, count, out.q, extent(out.n, out.n, out.ldq)));
  if (!shared) return x;
  copy.assign(x, x + count);
  return copy.data();
}

void mark_failed(const Outputs& out, int code) {
  if (out.n < 0) return;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (out.lambda != nullptr) std::fill(out.lambda, out.lambda + out.n, nan);
  const bool computation_failed = code == SORVENAT_OUT_OF_RANGE || code == SORVENAT_OUT_OF_MEMORY ||
                                  code == SORVENAT_INTERNAL_ERROR;
  // Past the checks, Q is known to be valid.
  if (!computation_failed || out.q == nullptr) return;
  for (std::ptrdiff_t j = 0; j < out.n; ++j) {
    double* column = out.q + j * out.ldq;
    // Writes the n rows of the column alone; the ldq - n elements of padding below them stay the
    // caller's.
    std::fill(column, column + out.n, nan);
  }
}

}  // namespace sorvenat::capi
