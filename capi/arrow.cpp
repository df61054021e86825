// The arrowhead and the Hermitian problems from C: arrowhead_eig and
// hermitian_eig, hermitian_arrowhead_eig (arrow/), behind the checks of
// sorvenat_eig in its order. A complex array is interleaved: element j's
// real part at 2j, its imaginary part at 2j + 1 (C99 double _Complex,
// std::complex<double>); a complex Q's leading dimension counts complex
// elements.
#include <sorvenat/sorvenat.h>

#include <algorithm>
#include <complex>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

#include "arrow/arrowhead_eig.h"
#include "arrow/hermitian_eig.h"
#include "capi/arguments.h"
#include "capi/call_guard.h"
#include "capi/call_options.h"
#include "capi/status_code.h"
#include "contract/data_checks.h"
#include "contract/order_limits.h"

namespace sorvenat::capi {
namespace {

enum class Problem { kRankOne, kArrowhead };

// One request in the form all the entry points share. n counts the elements of d and of z, which
// for an arrowhead is one less than the order of the matrix.
struct Call {
  std::ptrdiff_t n;
  const double* d;
  const double* z;
  double scalar;  // rho or alpha
  // True when z and Q are interleaved; d, the scalar and lambda are real in either case.
  bool complex;
  Problem problem;
  EigAccuracy accuracy;
};

std::ptrdiff_t order_of(const Call& c) {
  // The scalar alpha adds a row and a column: n = 3 gives order 4, so lambda needs 4 elements and
  // ldq must be at least 4.
  return c.problem == Problem::kArrowhead ? c.n + 1 : c.n;
}

// A complex Q as doubles: 2 order rows of 2 ldq (the product checked
// against overflow first).
Outputs as_doubles(const Call& c, const Outputs& out) {
  if (!c.complex) return out;
  constexpr std::ptrdiff_t kHalf = std::numeric_limits<std::ptrdiff_t>::max() / 2;
  // An ldq too large to double is clamped to kHalf, which is still above the limit in addressable,
  // so from order 2 on the call is refused instead of wrapping to a small value. The order is not
  // doubled here; callers scale the rows themselves.
  return {out.n, out.lambda, out.q, out.ldq > kHalf ? kHalf : 2 * out.ldq};
}

// Returns bare codes and writes no message itself. Sizes and pointers are settled before any
// element is read. Inputs are measured by c.n and results by out.n: an arrowhead with n = 0 may
// have null d and z, yet needs a lambda of one element.
int check_call(const Call& c, const Outputs& out) {
  if (c.n < 0) return SORVENAT_INVALID_ARGUMENT;
  if (out.n > 0 && out.lambda == nullptr) return SORVENAT_INVALID_ARGUMENT;
  if (out.q != nullptr && out.ldq < std::max<std::ptrdiff_t>(1, out.n)) {
    return SORVENAT_INVALID_ARGUMENT;
  }
  if (c.n > 0 && (c.d == nullptr || c.z == nullptr)) return SORVENAT_INPUT_UNREADABLE;
  // A complex z holds 2 n doubles, so the order is held to half the range to let 2 * n fit in
  // index_t below.
  const std::ptrdiff_t largest = std::numeric_limits<index_t>::max() / (c.complex ? 2 : 1);
  if (out.n > largest) return SORVENAT_ORDER_TOO_LARGE;
  const auto n = static_cast<index_t>(c.n);
  // first_non_finite gives a negative index when it finds nothing; the first array with a bad
  // element ends the search.
  const bool finite = contract::first_non_finite(c.d, n) < 0 &&
                      contract::first_non_finite(c.z, c.complex ? 2 * n : n) < 0 &&
                      contract::first_non_finite(&c.scalar, 1) < 0;
  if (!finite) return SORVENAT_NOT_FINITE;
  if (out.q == nullptr) return SORVENAT_OK;
  const Outputs doubles = as_doubles(c, out);
  const std::ptrdiff_t rows = c.complex ? 2 * out.n : out.n;
  // A complex Q of order 3 with ldq = 4 is tested as 6 rows of doubles, 3 columns, 8 doubles
  // apart.
  const bool fits = out.n <= kMaxOrderWithVectors && addressable(rows, out.n, doubles.ldq);
  return fits ? SORVENAT_OK : SORVENAT_ORDER_TOO_LARGE;
}

// Reads the options, checks the call, moves overlapping inputs aside and then hands over to one of
// four solvers, picked by problem and by real or complex data. A refusal returns before any output
// is written.
int solve(const sorvenat_options* options, const Call& c, const Outputs& out) {
  CallContext context;
  if (const int code = context_of(options, context)) return code;
  if (const int code = check_call(c, out)) return code;
  const auto size = static_cast<std::size_t>(c.n);
  // Inputs that share storage with an output are copied first (a complex
  // output's extent taken as twice the doubles, which covers it).
  const Outputs doubles = as_doubles(c, out);
  // Outputs has a single n for rows and columns, so doubling it for the rows doubles the columns
  // and lambda too. Order 3 with ldq = 4 really spans 2 * 8 + 6 = 22 doubles but is taken as 5 * 8
  // + 6 = 46; an input lying just past an output may thus be copied without need.
  const Outputs extent = c.complex ? Outputs{2 * out.n, out.lambda, out.q, doubles.ldq} : out;
  // Declared at this level because d_in and z_in may point into them until the solver returns.
  std::vector<double> d_copy, z_copy;
  const double* d_in = apart_from_outputs(c.d, size, extent, d_copy);
  const double* z_in = apart_from_outputs(c.z, c.complex ? 2 * size : size, extent, z_copy);
  const std::span<const double> d(d_in, size);
  // Sized by the order of the matrix, so for an arrowhead it is one longer than d.
  const std::span<double> lambda(out.lambda, static_cast<std::size_t>(out.n));
  if (!c.complex) {
    const std::span<const double> z(z_in, size);
    return code_of(c.problem == Problem::kArrowhead
                       ? arrowhead_eig(context, d, z, c.scalar, lambda, out.q, out.ldq, c.accuracy)
                       : rank_one_eig(context, d, z, c.scalar, lambda, out.q, out.ldq, c.accuracy));
  }
  // The interleaved layout is that of std::complex<double> (its array
  // access is defined to be so).
  const std::span<const std::complex<double>> z(reinterpret_cast<const std::complex<double>*>(z_in),
                                                size);
  // The solvers below take ldq in complex elements, so the caller's value is passed on; the
  // doubled one serves only the checks and the overlap test.
  auto* q = reinterpret_cast<std::complex<double>*>(out.q);
  return code_of(
      c.problem == Problem::kArrowhead
          ? hermitian_arrowhead_eig(context, d, z, c.scalar, lambda, q, out.ldq, c.accuracy)
          : hermitian_eig(context, d, z, c.scalar, lambda, q, out.ldq, c.accuracy));
}

// A failed call's outputs as mark_failed leaves them; a complex Q's NaNs
// over both parts of every element.
void mark_call_failed(const Call& c, const Outputs& out, int code) {
  if (!c.complex) {
    mark_failed(out, code);
    return;
  }
  // Q is withheld here because mark_failed would step by ldq doubles and fill n of them, which is
  // half of each in a complex Q.
  mark_failed(Outputs{out.n, out.lambda, nullptr, 0}, code);
  // After any other code Q stays as it was; its ldq may be the very thing that was refused.
  if (!computation_failed(code) || out.q == nullptr) return;
  for (std::ptrdiff_t j = 0; j < out.n; ++j) {
    // With order 3 and ldq = 4 the last column starts at double 2 * 2 * 4 = 16 and its 6 doubles
    // end at 21, leaving the padding alone.
    double* column = out.q + 2 * j * out.ldq;
    std::fill(column, column + 2 * out.n, std::numeric_limits<double>::quiet_NaN());
  }
}

// The common path of the entry points: works out the order of the results, runs solve under
// code_of_call and marks the outputs if the code is not SORVENAT_OK.
int call(const sorvenat_options* options, const Call& c, double* lambda, double* q,
         std::ptrdiff_t ldq) {
  // A negative n is kept as it is, since adding 1 to n = -1 would make an arrowhead look like a
  // valid order 0. Marking then writes nothing.
  const Outputs out{c.n < 0 ? c.n : order_of(c), lambda, q, ldq};
  // The copies in solve can throw when memory runs out, and the entry points are noexcept, so an
  // exception that got past this line would end the program.
  const int code = code_of_call([&] { return solve(options, c, out); });
  // Refused options also lead here, before lambda was checked, so the marking has to test it for
  // null itself.
  if (code != SORVENAT_OK) mark_call_failed(c, out, code);
  return code;
}

}  // namespace
}  // namespace sorvenat::capi

using sorvenat::EigAccuracy;
using sorvenat::capi::Call;
using sorvenat::capi::Problem;

// d and z hold n elements each, while lambda takes n + 1 and Q, if wanted, n + 1 columns.
extern "C" int sorvenat_arrow_with(const sorvenat_options* options, std::ptrdiff_t n,
                                   const double* d, const double* z, double alpha, double* lambda,
                                   double* q, std::ptrdiff_t ldq) noexcept {
  return call(options, Call{n, d, z, alpha, false, Problem::kArrowhead, EigAccuracy::kNormwise},
              lambda, q, ldq);
}

extern "C" int sorvenat_arrow(std::ptrdiff_t n, const double* d, const double* z, double alpha,
                              double* lambda, double* q, std::ptrdiff_t ldq) noexcept {
  return sorvenat_arrow_with(nullptr, n, d, z, alpha, lambda, q, ldq);
}

// Differs from sorvenat_arrow_with only in asking the solver for kRelative instead of kNormwise
// accuracy.
extern "C" int sorvenat_arrow_accurate_with(const sorvenat_options* options, std::ptrdiff_t n,
                                            const double* d, const double* z, double alpha,
                                            double* lambda, double* q,
                                            std::ptrdiff_t ldq) noexcept {
  return call(options, Call{n, d, z, alpha, false, Problem::kArrowhead, EigAccuracy::kRelative},
              lambda, q, ldq);
}

extern "C" int sorvenat_arrow_accurate(std::ptrdiff_t n, const double* d, const double* z,
                                       double alpha, double* lambda, double* q,
                                       std::ptrdiff_t ldq) noexcept {
  return sorvenat_arrow_accurate_with(nullptr, n, d, z, alpha, lambda, q, ldq);
}

// The order is n itself here. d has n doubles and z has 2 n, real and imaginary parts in turn.
extern "C" int sorvenat_eig_complex_with(const sorvenat_options* options, std::ptrdiff_t n,
                                         const double* d, const double* z, double rho,
                                         double* lambda, double* q, std::ptrdiff_t ldq) noexcept {
  return call(options, Call{n, d, z, rho, true, Problem::kRankOne, EigAccuracy::kNormwise}, lambda,
              q, ldq);
}

extern "C" int sorvenat_eig_complex(std::ptrdiff_t n, const double* d, const double* z, double rho,
                                    double* lambda, double* q, std::ptrdiff_t ldq) noexcept {
  return sorvenat_eig_complex_with(nullptr, n, d, z, rho, lambda, q, ldq);
}

extern "C" int sorvenat_eig_complex_accurate_with(const sorvenat_options* options, std::ptrdiff_t n,
                                                  const double* d, const double* z, double rho,
                                                  double* lambda, double* q,
                                                  std::ptrdiff_t ldq) noexcept {
  return call(options, Call{n, d, z, rho, true, Problem::kRankOne, EigAccuracy::kRelative}, lambda,
              q, ldq);
}

extern "C" int sorvenat_eig_complex_accurate(std::ptrdiff_t n, const double* d, const double* z,
                                             double rho, double* lambda, double* q,
                                             std::ptrdiff_t ldq) noexcept {
  return sorvenat_eig_complex_accurate_with(nullptr, n, d, z, rho, lambda, q, ldq);
}

// For n = 2, z holds 4 doubles and lambda takes 3; Q at ldq = 3 holds 9 complex elements, that is
// 18 doubles.
extern "C" int sorvenat_arrow_complex_with(const sorvenat_options* options, std::ptrdiff_t n,
                                           const double* d, const double* z, double alpha,
                                           double* lambda, double* q, std::ptrdiff_t ldq) noexcept {
  return call(options, Call{n, d, z, alpha, true, Problem::kArrowhead, EigAccuracy::kNormwise},
              lambda, q, ldq);
}

extern "C" int sorvenat_arrow_complex(std::ptrdiff_t n, const double* d, const double* z,
                                      double alpha, double* lambda, double* q,
                                      std::ptrdiff_t ldq) noexcept {
  return sorvenat_arrow_complex_with(nullptr, n, d, z, alpha, lambda, q, ldq);
}

extern "C" int sorvenat_arrow_complex_accurate_with(const sorvenat_options* options,
                                                    std::ptrdiff_t n, const double* d,
                                                    const double* z, double alpha, double* lambda,
                                                    double* q, std::ptrdiff_t ldq) noexcept {
  return call(options, Call{n, d, z, alpha, true, Problem::kArrowhead, EigAccuracy::kRelative},
              lambda, q, ldq);
}

// Passes null options, as the other forms without an options argument do, so both forms share one
// path.
extern "C" int sorvenat_arrow_complex_accurate(std::ptrdiff_t n, const double* d, const double* z,
                                               double alpha, double* lambda, double* q,
                                               std::ptrdiff_t ldq) noexcept {
  return sorvenat_arrow_complex_accurate_with(nullptr, n, d, z, alpha, lambda, q, ldq);
}
