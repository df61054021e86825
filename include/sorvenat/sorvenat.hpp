// sorvenat from C++20: the C functions of sorvenat.h with spans, result
// structs and an exception that carries the identifier.
//
// Header only, over the C interface: nothing of C++ crosses the library's
// boundary, so the library and the program may use different compilers and
// standard libraries.
//
//   const sorvenat::Eigenpairs e = sorvenat::eig(d, z, rho);   // lambda, Q
//   std::vector<double> lambda = sorvenat::eig_values(d, z, rho);
//   sorvenat::eig(d, z, rho, sorvenat::Accuracy::kRelative);   // 'accurate'
//   const sorvenat::Eigenpairs a = sorvenat::arrow(d, z, alpha);  // [diag(d) z; z' alpha]
//   sorvenat::ComplexEigenpairs h = sorvenat::eig(d, zc, rho);    // zc complex: Hermitian
//   const sorvenat::Eigenpairs u = sorvenat::update(lambda0, u0, v, rho);
//   sorvenat::eig(d, z, rho, sorvenat::Accuracy::kNormwise, {.threads = 4});
//   sorvenat::Svd a = ...;  a = sorvenat::svd_insert(a, x);  // SVD updates
//   try { ... } catch (const sorvenat::Error& error) { error.identifier(); }
//
// Eigen vectors and matrices: sorvenat/sorvenat_eigen.hpp.
#pragma once

#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 202002L
#error \
    "sorvenat.hpp needs C++20 (std::span): compile with -std=c++20 or later, or use the C header sorvenat/sorvenat.h"
#endif

#include <sorvenat/sorvenat.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvenat {

// A call that did not succeed: code() as the C function returned it,
// identifier() the one the MATLAB function raises for the same data
// ("sorvenat:notFinite"), message() what is wrong and what is expected
// (sorvenat_error_message); what() is "function: identifier: message".
class Error : public std::runtime_error {
 public:
  Error(const char* function, int code, const std::string& message)
      : std::runtime_error(std::string(function) + ": " + sorvenat_error_id(code) + ": " + message),
        code_(code),
        message_(message) {}
  int code() const noexcept { return code_; }
  const char* identifier() const noexcept { return sorvenat_error_id(code_); }
  const std::string& message() const noexcept { return message_; }

 private:
  int code_;
  std::string message_;
};

// Settings of one call (sorvenat_options): threads = 0 is the default
// (SORVENAT_NUM_THREADS, else by the problem's size), n >= 1 that many. The
// results are the same bits for every count.
struct Options {
  int threads = 0;
};

// sorvenat_eig's accuracy: kNormwise, the bounds relative to ||A||;
// kRelative, sorvenat_eig(d, z, rho, 'accurate') (sorvenat_eig_accurate).
enum class Accuracy { kNormwise, kRelative };

// Eigenvalues and eigenvectors: lambda[j] ascending, column j of Q
// (column-major, n-by-n) its eigenvector.
struct Eigenpairs {
  std::ptrdiff_t n = 0;
  std::vector<double> lambda;
  std::vector<double> q;

  std::span<const double> column(std::ptrdiff_t j) const {
    return {q.data() + j * n, static_cast<std::size_t>(n)};
  }
};

namespace detail {

using CFunction = int (*)(const sorvenat_options*, std::ptrdiff_t, const double*, const double*,
                          double, double*, double*, std::ptrdiff_t);

inline sorvenat_options c_options(const Options& options) {
  sorvenat_options c = SORVENAT_OPTIONS_DEFAULT;
  c.threads = options.threads;
  return c;
}

inline void check(const char* function, int code) {
  if (code != SORVENAT_OK) throw Error(function, code, sorvenat_error_message());
}

inline std::string count_text(std::size_t count) {
  return std::to_string(count);
}

// Q of n columns with leading dimension ldq >= max(1, n) fits in q: its
// last element, (n - 1) ldq + n - 1, counted without overflow.
inline bool holds_matrix(std::span<const double> q, std::ptrdiff_t n, std::ptrdiff_t ldq) {
  if (ldq < (n > 1 ? n : 1)) return false;
  if (n == 0) return true;
  const auto rows = static_cast<std::size_t>(n);
  return q.size() >= rows && (q.size() - rows) / static_cast<std::size_t>(ldq) >= rows - 1;
}

// The C call on spans: lambda of at least n, Q (when q is not empty) within
// q.
inline void call_into(const char* function, CFunction solve, std::span<const double> d,
                      std::span<const double> z, double rho, std::span<double> lambda,
                      std::span<double> q, std::ptrdiff_t ldq, const Options& options) {
  const auto n = static_cast<std::ptrdiff_t>(d.size());
  if (lambda.size() < d.size()) {
    throw Error(function, SORVENAT_INVALID_ARGUMENT,
                "lambda has " + count_text(lambda.size()) +
                    " elements; expected at least n = " + count_text(d.size()) + ".");
  }
  if (!q.empty() && !holds_matrix(q, n, ldq)) {
    throw Error(function, SORVENAT_INVALID_ARGUMENT,
                "q of " + count_text(q.size()) + " elements does not hold n = " +
                    count_text(d.size()) + " columns of ldq = " + std::to_string(ldq) +
                    "; expected ldq >= max(1, n) and (n - 1)*ldq + n elements.");
  }
  const sorvenat_options c = c_options(options);
  check(function,
        solve(&c, n, d.data(), z.data(), rho, lambda.data(), q.empty() ? nullptr : q.data(), ldq));
}

// Q's storage for order n, made only for an order the C functions take
// with vectors: beyond it (where n*n may also wrap around in 32 bits) the
// call is made with a Q of one element that the C function refuses before
// touching it, so that the error is the C function's own, in its order.
inline bool order_with_vectors(std::size_t n) {
  return n <= SORVENAT_MAX_ORDER_WITH_VECTORS;
}

inline Eigenpairs pairs(const char* function, CFunction solve, std::span<const double> d,
                        std::span<const double> z, double rho, const Options& options) {
  Eigenpairs e;
  e.n = static_cast<std::ptrdiff_t>(d.size());
  if (!order_with_vectors(d.size())) {
    std::vector<double> lambda(d.size());
    double unused = 0.0;
    const sorvenat_options c = c_options(options);
    check(function, solve(&c, e.n, d.data(), z.data(), rho, lambda.data(), &unused, e.n));
    check(function, SORVENAT_ORDER_TOO_LARGE);  // (not reached)
  }
  e.lambda.resize(d.size());
  e.q.resize(d.size() * d.size());
  call_into(function, solve, d, z, rho, e.lambda, e.q, e.n > 1 ? e.n : 1, options);
  return e;
}

inline std::vector<double> values(const char* function, CFunction solve, std::span<const double> d,
                                  std::span<const double> z, double rho, const Options& options) {
  std::vector<double> lambda(d.size());
  call_into(function, solve, d, z, rho, lambda, {}, 1, options);
  return lambda;
}

inline CFunction eig_function(Accuracy accuracy) {
  return accuracy == Accuracy::kRelative ? sorvenat_eig_accurate_with : sorvenat_eig_with;
}
inline const char* eig_name(Accuracy accuracy) {
  return accuracy == Accuracy::kRelative ? "sorvenat_eig_accurate" : "sorvenat_eig";
}

// sorvenat_eig takes d and z of the same length; sorvenat_exact, as the
// MATLAB function sorvenat, the first numel(d) elements of a longer z.
inline void check_eig_sizes(std::span<const double> d, std::span<const double> z) {
  if (z.size() != d.size()) {
    throw Error("sorvenat_eig", SORVENAT_SIZE_MISMATCH,
                "z has " + count_text(z.size()) + " elements; expected as many as d (" +
                    count_text(d.size()) + ").");
  }
}
inline std::span<const double> exact_weights(std::span<const double> d, std::span<const double> z) {
  if (z.size() < d.size()) {
    throw Error("sorvenat_exact", SORVENAT_Z_TOO_SHORT,
                "z has " + count_text(z.size()) +
                    " elements; expected at least n = " + count_text(d.size()) + ", as many as d.");
  }
  return z.first(d.size());
}

}  // namespace detail

// sorvenat_eig (sorvenat.h): any finite real d, z (of d's length) and rho;
// sorvenat_eig_accurate with Accuracy::kRelative.
inline Eigenpairs eig(std::span<const double> d, std::span<const double> z, double rho,
                      Accuracy accuracy = Accuracy::kNormwise, const Options& options = {}) {
  detail::check_eig_sizes(d, z);
  return detail::pairs(detail::eig_name(accuracy), detail::eig_function(accuracy), d, z, rho,
                       options);
}
inline std::vector<double> eig_values(std::span<const double> d, std::span<const double> z,
                                      double rho, Accuracy accuracy = Accuracy::kNormwise,
                                      const Options& options = {}) {
  detail::check_eig_sizes(d, z);
  return detail::values(detail::eig_name(accuracy), detail::eig_function(accuracy), d, z, rho,
                        options);
}
// Into the caller's storage; q empty: eigenvalues only.
inline void eig(std::span<const double> d, std::span<const double> z, double rho,
                std::span<double> lambda, std::span<double> q, std::ptrdiff_t ldq,
                Accuracy accuracy = Accuracy::kNormwise, const Options& options = {}) {
  detail::check_eig_sizes(d, z);
  detail::call_into(detail::eig_name(accuracy), detail::eig_function(accuracy), d, z, rho, lambda,
                    q, ldq, options);
}

// sorvenat_exact (sorvenat.h): the bits of the MATLAB function sorvenat.
inline Eigenpairs exact(std::span<const double> d, std::span<const double> z, double rho,
                        const Options& options = {}) {
  return detail::pairs("sorvenat_exact", sorvenat_exact_with, d, detail::exact_weights(d, z), rho,
                       options);
}
inline std::vector<double> exact_values(std::span<const double> d, std::span<const double> z,
                                        double rho, const Options& options = {}) {
  return detail::values("sorvenat_exact", sorvenat_exact_with, d, detail::exact_weights(d, z), rho,
                        options);
}
inline void exact(std::span<const double> d, std::span<const double> z, double rho,
                  std::span<double> lambda, std::span<double> q, std::ptrdiff_t ldq,
                  const Options& options = {}) {
  detail::call_into("sorvenat_exact", sorvenat_exact_with, d, detail::exact_weights(d, z), rho,
                    lambda, q, ldq, options);
}

// Eigenvalues and complex eigenvectors (the Hermitian problems): lambda[j]
// ascending, column j of Q (column-major, order-by-order) its eigenvector.
struct ComplexEigenpairs {
  std::ptrdiff_t n = 0;  // the order
  std::vector<double> lambda;
  std::vector<std::complex<double>> q;

  std::span<const std::complex<double>> column(std::ptrdiff_t j) const {
    return {q.data() + j * n, static_cast<std::size_t>(n)};
  }
};

namespace detail {

inline const char* arrow_name(Accuracy accuracy) {
  return accuracy == Accuracy::kRelative ? "sorvenat_arrow_accurate" : "sorvenat_arrow";
}
inline CFunction arrow_function(Accuracy accuracy) {
  return accuracy == Accuracy::kRelative ? sorvenat_arrow_accurate_with : sorvenat_arrow_with;
}
inline const char* eig_complex_name(Accuracy accuracy) {
  return accuracy == Accuracy::kRelative ? "sorvenat_eig_complex_accurate" : "sorvenat_eig_complex";
}
inline CFunction eig_complex_function(Accuracy accuracy) {
  return accuracy == Accuracy::kRelative ? sorvenat_eig_complex_accurate_with
                                         : sorvenat_eig_complex_with;
}
inline const char* arrow_complex_name(Accuracy accuracy) {
  return accuracy == Accuracy::kRelative ? "sorvenat_arrow_complex_accurate"
                                         : "sorvenat_arrow_complex";
}
inline CFunction arrow_complex_function(Accuracy accuracy) {
  return accuracy == Accuracy::kRelative ? sorvenat_arrow_complex_accurate_with
                                         : sorvenat_arrow_complex_with;
}
// z of d's length (real or complex), as sorvenat_eig asks.
inline void check_weight_count(const char* function, std::span<const double> d,
                               std::size_t z_size) {
  if (z_size != d.size()) {
    throw Error(function, SORVENAT_SIZE_MISMATCH,
                "z has " + count_text(z_size) + " elements; expected as many as d (" +
                    count_text(d.size()) + ").");
  }
}
inline void check_arrow_sizes(std::span<const double> d, std::size_t z_size) {
  check_weight_count("sorvenat_arrow", d, z_size);
}

// The real or complex call for order n + extra (1 for the arrowhead), into
// new arrays: eigenvalues only when T is void.
template <class T>
std::vector<double> solve_new(const char* function, CFunction solve, std::span<const double> d,
                              const double* z, double scalar, std::size_t order, std::vector<T>* q,
                              const Options& options) {
  std::vector<double> lambda(order);
  const std::ptrdiff_t ld = order > 1 ? static_cast<std::ptrdiff_t>(order) : 1;
  if (q != nullptr) q->resize(order * order);
  double* q_doubles = q == nullptr ? nullptr : reinterpret_cast<double*>(q->data());
  const sorvenat_options c = c_options(options);
  check(function, solve(&c, static_cast<std::ptrdiff_t>(d.size()), d.data(), z, scalar,
                        lambda.data(), q_doubles, ld));
  return lambda;
}

inline const double* interleaved(std::span<const std::complex<double>> z) {
  return reinterpret_cast<const double*>(z.data());
}

}  // namespace detail

// sorvenat_arrow (sorvenat.h): the arrowhead [diag(d) z; z' alpha] of order
// n + 1, z of d's length; sorvenat_arrow_accurate with Accuracy::kRelative.
// Row n of Q belongs to alpha.
inline Eigenpairs arrow(std::span<const double> d, std::span<const double> z, double alpha,
                        Accuracy accuracy = Accuracy::kNormwise, const Options& options = {}) {
  detail::check_arrow_sizes(d, z.size());
  Eigenpairs e;
  e.n = static_cast<std::ptrdiff_t>(d.size()) + 1;
  e.lambda = detail::solve_new(detail::arrow_name(accuracy), detail::arrow_function(accuracy), d,
                               z.data(), alpha, d.size() + 1, &e.q, options);
  return e;
}
inline std::vector<double> arrow_values(std::span<const double> d, std::span<const double> z,
                                        double alpha, Accuracy accuracy = Accuracy::kNormwise,
                                        const Options& options = {}) {
  detail::check_arrow_sizes(d, z.size());
  return detail::solve_new<double>(detail::arrow_name(accuracy), detail::arrow_function(accuracy),
                                   d, z.data(), alpha, d.size() + 1, nullptr, options);
}

// The Hermitian problems (sorvenat_eig_complex, sorvenat_arrow_complex and
// their accurate forms): z complex, Q complex; the eigenvalues the bits of
// the real problem with |z|.
inline ComplexEigenpairs eig(std::span<const double> d, std::span<const std::complex<double>> z,
                             double rho, Accuracy accuracy = Accuracy::kNormwise,
                             const Options& options = {}) {
  detail::check_weight_count("sorvenat_eig", d, z.size());
  ComplexEigenpairs e;
  e.n = static_cast<std::ptrdiff_t>(d.size());
  e.lambda =
      detail::solve_new(detail::eig_complex_name(accuracy), detail::eig_complex_function(accuracy),
                        d, detail::interleaved(z), rho, d.size(), &e.q, options);
  return e;
}
inline std::vector<double> eig_values(std::span<const double> d,
                                      std::span<const std::complex<double>> z, double rho,
                                      Accuracy accuracy = Accuracy::kNormwise,
                                      const Options& options = {}) {
  detail::check_weight_count("sorvenat_eig", d, z.size());
  return detail::solve_new<double>(detail::eig_complex_name(accuracy),
                                   detail::eig_complex_function(accuracy), d,
                                   detail::interleaved(z), rho, d.size(), nullptr, options);
}
inline ComplexEigenpairs arrow(std::span<const double> d, std::span<const std::complex<double>> z,
                               double alpha, Accuracy accuracy = Accuracy::kNormwise,
                               const Options& options = {}) {
  detail::check_arrow_sizes(d, z.size());
  ComplexEigenpairs e;
  e.n = static_cast<std::ptrdiff_t>(d.size()) + 1;
  e.lambda = detail::solve_new(detail::arrow_complex_name(accuracy),
                               detail::arrow_complex_function(accuracy), d, detail::interleaved(z),
                               alpha, d.size() + 1, &e.q, options);
  return e;
}
inline std::vector<double> arrow_values(std::span<const double> d,
                                        std::span<const std::complex<double>> z, double alpha,
                                        Accuracy accuracy = Accuracy::kNormwise,
                                        const Options& options = {}) {
  detail::check_arrow_sizes(d, z.size());
  return detail::solve_new<double>(detail::arrow_complex_name(accuracy),
                                   detail::arrow_complex_function(accuracy), d,
                                   detail::interleaved(z), alpha, d.size() + 1, nullptr, options);
}

namespace detail {

// The terms of sorvenat_update(lambda0, U0, V, rho) from the spans' sizes,
// with the MATLAB function's identifiers for the same shapes: U0 n*n
// elements and V n rows (sizeMismatch), rho one value for every term or
// one per term (rhoEmpty, rhoSizeMismatch). For n = 0 V has no elements and
// there is one term per value of rho. Returns rho with one value per term.
// (With no term and a single NaN rho the MATLAB function's notFinite is
// raised here, before the C function's checks of the other inputs.)
inline std::vector<double> update_terms(std::span<const double> lambda0, std::span<const double> u0,
                                        std::span<const double> v, std::span<const double> rho) {
  const std::size_t n = lambda0.size();
  const auto fail = [](int code, const std::string& message) {
    throw Error("sorvenat_update", code, message);
  };
  const std::string rows = " with n = " + count_text(n);
  if (n == 0 ? !u0.empty() : u0.size() % n != 0 || u0.size() / n != n) {
    fail(SORVENAT_SIZE_MISMATCH,
         "u0 has " + count_text(u0.size()) + " elements" + rows + "; expected n*n.");
  }
  if (n == 0 ? !v.empty() : v.size() % n != 0) {
    fail(SORVENAT_SIZE_MISMATCH, "v has " + count_text(v.size()) + " elements" + rows +
                                     "; expected a multiple of n (n rows, one column per term).");
  }
  const std::size_t k = n == 0 ? rho.size() : v.size() / n;
  const std::string expected_rho =
      "; expected one value or one per column of v (" + count_text(k) + ").";
  if (k == 0) {
    // No term: a single rho is still read, as the MATLAB function reads it.
    if (rho.size() > 1) {
      fail(SORVENAT_RHO_SIZE_MISMATCH,
           "rho has " + count_text(rho.size()) + " values" + expected_rho);
    }
    if (rho.size() == 1 && !std::isfinite(rho[0])) {
      fail(SORVENAT_NOT_FINITE, "rho is not finite; expected finite values.");
    }
    return {};
  }
  if (rho.empty()) fail(SORVENAT_RHO_EMPTY, "rho is empty" + expected_rho);
  if (rho.size() == 1) return std::vector<double>(k, rho[0]);
  if (rho.size() != k) {
    fail(SORVENAT_RHO_SIZE_MISMATCH,
         "rho has " + count_text(rho.size()) + " values" + expected_rho);
  }
  return std::vector<double>(rho.begin(), rho.end());
}

inline void update_into(std::span<const double> lambda0, std::span<const double> u0,
                        std::span<const double> v, std::span<const double> rho,
                        std::span<double> lambda, std::span<double> u, std::ptrdiff_t ldu,
                        const Options& options) {
  const std::vector<double> rho_terms = update_terms(lambda0, u0, v, rho);
  const auto n = static_cast<std::ptrdiff_t>(lambda0.size());
  if (lambda.size() < lambda0.size() || (!u.empty() && !holds_matrix(u, n, ldu))) {
    throw Error("sorvenat_update", SORVENAT_INVALID_ARGUMENT,
                "lambda (" + count_text(lambda.size()) + " elements) or u (" +
                    count_text(u.size()) + ", ldu = " + std::to_string(ldu) +
                    ") cannot hold the results for n = " + count_text(lambda0.size()) +
                    "; expected n elements and n columns of ldu >= max(1, n).");
  }
  const std::ptrdiff_t ld = n > 1 ? n : 1;
  const sorvenat_options c = c_options(options);
  check("sorvenat_update",
        sorvenat_update_with(&c, n, static_cast<std::ptrdiff_t>(rho_terms.size()), lambda0.data(),
                             u0.data(), ld, v.data(), ld, rho_terms.data(), lambda.data(),
                             u.empty() ? nullptr : u.data(), ldu));
}

}  // namespace detail

// sorvenat_update (sorvenat.h): the eigenpairs of
// U0*diag(lambda0)*U0' + sum_c rho_c v_c v_c', U0 (n-by-n) and V (n-by-k)
// column-major with leading dimension n, rho one value for every term or k;
// q of the result is U, column j belonging to lambda[j].
inline Eigenpairs update(std::span<const double> lambda0, std::span<const double> u0,
                         std::span<const double> v, std::span<const double> rho,
                         const Options& options = {}) {
  Eigenpairs e;
  e.n = static_cast<std::ptrdiff_t>(lambda0.size());
  if (!detail::order_with_vectors(lambda0.size())) {
    // (See pairs: the C function's own error, Q never touched.)
    const std::vector<double> rho_terms = detail::update_terms(lambda0, u0, v, rho);
    std::vector<double> lambda(lambda0.size());
    double unused = 0.0;
    const sorvenat_options c = detail::c_options(options);
    detail::check("sorvenat_update",
                  sorvenat_update_with(&c, e.n, static_cast<std::ptrdiff_t>(rho_terms.size()),
                                       lambda0.data(), u0.data(), e.n, v.data(), e.n,
                                       rho_terms.data(), lambda.data(), &unused, e.n));
    detail::check("sorvenat_update", SORVENAT_ORDER_TOO_LARGE);  // (not reached)
  }
  e.lambda.resize(lambda0.size());
  e.q.resize(lambda0.size() * lambda0.size());
  detail::update_into(lambda0, u0, v, rho, e.lambda, e.q, e.n > 1 ? e.n : 1, options);
  return e;
}
inline Eigenpairs update(std::span<const double> lambda0, std::span<const double> u0,
                         std::span<const double> v, double rho, const Options& options = {}) {
  return update(lambda0, u0, v, std::span<const double>(&rho, 1), options);
}
// The eigenvalues alone (for one term nothing n-by-n is made).
inline std::vector<double> update_values(std::span<const double> lambda0,
                                         std::span<const double> u0, std::span<const double> v,
                                         std::span<const double> rho, const Options& options = {}) {
  std::vector<double> lambda(lambda0.size());
  detail::update_into(lambda0, u0, v, rho, lambda, {}, 1, options);
  return lambda;
}
inline std::vector<double> update_values(std::span<const double> lambda0,
                                         std::span<const double> u0, std::span<const double> v,
                                         double rho, const Options& options = {}) {
  return update_values(lambda0, u0, v, std::span<const double>(&rho, 1), options);
}
// Into the caller's storage; u empty: eigenvalues only.
inline void update(std::span<const double> lambda0, std::span<const double> u0,
                   std::span<const double> v, std::span<const double> rho, std::span<double> lambda,
                   std::span<double> u, std::ptrdiff_t ldu, const Options& options = {}) {
  detail::update_into(lambda0, u0, v, rho, lambda, u, ldu, options);
}

// An SVD A = U*diag(s)*V': U m-by-r and V n-by-r column-major (leading
// dimensions m and n), s descending, as sorvenat_svd_update and its
// neighbours (sorvenat.h) take and give it.
struct Svd {
  std::ptrdiff_t m = 0, n = 0, r = 0;
  std::vector<double> u, s, v;
};

namespace detail {

// The shapes of an Svd (sizeMismatch when its arrays do not hold them) and
// the call of one change into a new Svd of at most `columns` triplets.
inline void check_svd(const char* function, const Svd& a) {
  const bool shapes = a.m >= 0 && a.n >= 0 && a.r >= 0 &&
                      a.u.size() == static_cast<std::size_t>(a.m * a.r) &&
                      a.v.size() == static_cast<std::size_t>(a.n * a.r) &&
                      a.s.size() == static_cast<std::size_t>(a.r);
  if (!shapes) {
    throw Error(function, SORVENAT_SIZE_MISMATCH,
                "u, s and v hold " + count_text(a.u.size()) + ", " + count_text(a.s.size()) +
                    " and " + count_text(a.v.size()) +
                    " elements; expected m*r, r and n*r for m = " + std::to_string(a.m) +
                    ", n = " + std::to_string(a.n) + ", r = " + std::to_string(a.r) + ".");
  }
}

template <class Call>
Svd changed_svd(const char* function, std::ptrdiff_t m, std::ptrdiff_t n, std::ptrdiff_t columns,
                const Call& call) {
  Svd out;
  out.m = m;
  out.n = n;
  const std::ptrdiff_t cols = columns > 0 ? columns : 0;
  out.u.resize(static_cast<std::size_t>(m * cols));
  out.v.resize(static_cast<std::size_t>(n * cols));
  out.s.resize(static_cast<std::size_t>(cols));
  std::ptrdiff_t r_new = 0;
  check(function, call(out, m > 1 ? m : 1, n > 1 ? n : 1, &r_new));
  out.r = r_new;
  out.u.resize(static_cast<std::size_t>(m * r_new));
  out.v.resize(static_cast<std::size_t>(n * r_new));
  out.s.resize(static_cast<std::size_t>(r_new));
  return out;
}

inline std::ptrdiff_t ld_of(std::ptrdiff_t rows) {
  return rows > 1 ? rows : 1;
}

}  // namespace detail

// sorvenat_svd_update: the SVD of A + a*b' (a m values, b n), every triplet
// or the `rank` largest (0: all).
inline Svd svd_update(const Svd& a, std::span<const double> x, std::span<const double> y,
                      std::ptrdiff_t rank = 0, const Options& options = {}) {
  detail::check_svd("sorvenat_svd_update", a);
  if (x.size() != static_cast<std::size_t>(a.m) || y.size() != static_cast<std::size_t>(a.n)) {
    throw Error("sorvenat_svd_update", SORVENAT_SIZE_MISMATCH,
                "a and b hold " + detail::count_text(x.size()) + " and " +
                    detail::count_text(y.size()) + " elements; expected m = " +
                    std::to_string(a.m) + " and n = " + std::to_string(a.n) + ".");
  }
  return detail::changed_svd(
      "sorvenat_svd_update", a.m, a.n, a.r + 1,
      [&](Svd& out, std::ptrdiff_t ldu, std::ptrdiff_t ldv, std::ptrdiff_t* r) {
        const sorvenat_options c = detail::c_options(options);
        return sorvenat_svd_update_with(&c, a.m, a.n, a.r, a.u.data(), detail::ld_of(a.m),
                                        a.s.data(), a.v.data(), detail::ld_of(a.n), x.data(),
                                        y.data(), rank, out.u.data(), ldu, out.s.data(),
                                        out.v.data(), ldv, r);
      });
}

// sorvenat_svd_insert: x becomes column `index` (axis 1, x m values) or row
// `index` (axis 0, x n values) of A; index -1: after the last.
inline Svd svd_insert(const Svd& a, std::span<const double> x, int axis = 1,
                      std::ptrdiff_t index = -1, std::ptrdiff_t rank = 0,
                      const Options& options = {}) {
  detail::check_svd("sorvenat_svd_insert", a);
  const std::ptrdiff_t length = axis == 0 ? a.n : a.m;
  if (axis == 0 || axis == 1) {
    if (x.size() != static_cast<std::size_t>(length)) {
      throw Error("sorvenat_svd_insert", SORVENAT_SIZE_MISMATCH,
                  "x holds " + detail::count_text(x.size()) + " elements; expected " +
                      std::to_string(length) + (axis == 1 ? " (a column)." : " (a row)."));
    }
  }
  const std::ptrdiff_t at = index == -1 ? (axis == 0 ? a.m : a.n) : index;
  const std::ptrdiff_t m = axis == 0 ? a.m + 1 : a.m;
  const std::ptrdiff_t n = axis == 1 ? a.n + 1 : a.n;
  return detail::changed_svd(
      "sorvenat_svd_insert", m, n, a.r + 1,
      [&](Svd& out, std::ptrdiff_t ldu, std::ptrdiff_t ldv, std::ptrdiff_t* r) {
        const sorvenat_options c = detail::c_options(options);
        return sorvenat_svd_insert_with(&c, a.m, a.n, a.r, a.u.data(), detail::ld_of(a.m),
                                        a.s.data(), a.v.data(), detail::ld_of(a.n), x.data(), axis,
                                        at, rank, out.u.data(), ldu, out.s.data(), out.v.data(),
                                        ldv, r);
      });
}

// sorvenat_svd_delete: column (axis 1) or row (axis 0) `index` removed.
inline Svd svd_delete(const Svd& a, std::ptrdiff_t index, int axis = 1, std::ptrdiff_t rank = 0,
                      const Options& options = {}) {
  detail::check_svd("sorvenat_svd_delete", a);
  const std::ptrdiff_t m = axis == 0 && a.m > 0 ? a.m - 1 : a.m;
  const std::ptrdiff_t n = axis == 1 && a.n > 0 ? a.n - 1 : a.n;
  return detail::changed_svd(
      "sorvenat_svd_delete", m, n, a.r,
      [&](Svd& out, std::ptrdiff_t ldu, std::ptrdiff_t ldv, std::ptrdiff_t* r) {
        const sorvenat_options c = detail::c_options(options);
        return sorvenat_svd_delete_with(&c, a.m, a.n, a.r, a.u.data(), detail::ld_of(a.m),
                                        a.s.data(), a.v.data(), detail::ld_of(a.n), axis, index,
                                        rank, out.u.data(), ldu, out.s.data(), out.v.data(), ldv,
                                        r);
      });
}

}  // namespace sorvenat
