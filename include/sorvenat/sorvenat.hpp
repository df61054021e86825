// sorvenat from C++20: the C functions of sorvenat.h with spans, result
// structs and an exception that carries the identifier.
//
// Header only, over the C interface: nothing of C++ crosses the library's
// boundary, so the library and the program may use different compilers and
// standard libraries.
//
//   const sorvenat::Eigenpairs e = sorvenat::eig(d, z, rho);   // lambda, Q
//   std::vector<double> lambda = sorvenat::eig_values(d, z, rho);
//   try { ... } catch (const sorvenat::Error& error) { error.identifier(); }
#pragma once

#include <sorvenat/sorvenat.h>

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvenat {

// A call that did not succeed: code() as the C function returned it,
// identifier() the one the MATLAB function raises for the same data
// ("sorvenat:notFinite"); what() names the function and the identifier.
class Error : public std::runtime_error {
 public:
  Error(const char* function, int code)
      : std::runtime_error(std::string(function) + ": " + sorvenat_error_id(code)), code_(code) {}
  int code() const noexcept { return code_; }
  const char* identifier() const noexcept { return sorvenat_error_id(code_); }

 private:
  int code_;
};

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

using CFunction = int (*)(std::ptrdiff_t, const double*, const double*, double, double*, double*,
                          std::ptrdiff_t);

inline void check(const char* function, int code) {
  if (code != SORVENAT_OK) throw Error(function, code);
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
                      std::span<double> q, std::ptrdiff_t ldq) {
  const auto n = static_cast<std::ptrdiff_t>(d.size());
  if (lambda.size() < d.size() || (!q.empty() && !holds_matrix(q, n, ldq))) {
    throw Error(function, SORVENAT_INVALID_ARGUMENT);
  }
  check(function,
        solve(n, d.data(), z.data(), rho, lambda.data(), q.empty() ? nullptr : q.data(), ldq));
}

inline Eigenpairs pairs(const char* function, CFunction solve, std::span<const double> d,
                        std::span<const double> z, double rho) {
  Eigenpairs e;
  e.n = static_cast<std::ptrdiff_t>(d.size());
  e.lambda.resize(d.size());
  e.q.resize(d.size() * d.size());
  call_into(function, solve, d, z, rho, e.lambda, e.q, e.n > 1 ? e.n : 1);
  return e;
}

inline std::vector<double> values(const char* function, CFunction solve, std::span<const double> d,
                                  std::span<const double> z, double rho) {
  std::vector<double> lambda(d.size());
  call_into(function, solve, d, z, rho, lambda, {}, 1);
  return lambda;
}

// sorvenat_eig takes d and z of the same length; sorvenat_exact, as the
// MATLAB function sorvenat, the first numel(d) elements of a longer z.
inline void check_eig_sizes(std::span<const double> d, std::span<const double> z) {
  if (z.size() != d.size()) throw Error("sorvenat_eig", SORVENAT_SIZE_MISMATCH);
}
inline std::span<const double> exact_weights(std::span<const double> d, std::span<const double> z) {
  if (z.size() < d.size()) throw Error("sorvenat_exact", SORVENAT_Z_TOO_SHORT);
  return z.first(d.size());
}

}  // namespace detail

// sorvenat_eig (sorvenat.h): any finite real d, z (of d's length) and rho.
inline Eigenpairs eig(std::span<const double> d, std::span<const double> z, double rho) {
  detail::check_eig_sizes(d, z);
  return detail::pairs("sorvenat_eig", sorvenat_eig, d, z, rho);
}
inline std::vector<double> eig_values(std::span<const double> d, std::span<const double> z,
                                      double rho) {
  detail::check_eig_sizes(d, z);
  return detail::values("sorvenat_eig", sorvenat_eig, d, z, rho);
}
// Into the caller's storage; q empty: eigenvalues only.
inline void eig(std::span<const double> d, std::span<const double> z, double rho,
                std::span<double> lambda, std::span<double> q, std::ptrdiff_t ldq) {
  detail::check_eig_sizes(d, z);
  detail::call_into("sorvenat_eig", sorvenat_eig, d, z, rho, lambda, q, ldq);
}

// sorvenat_exact (sorvenat.h): the bits of the MATLAB function sorvenat.
inline Eigenpairs exact(std::span<const double> d, std::span<const double> z, double rho) {
  return detail::pairs("sorvenat_exact", sorvenat_exact, d, detail::exact_weights(d, z), rho);
}
inline std::vector<double> exact_values(std::span<const double> d, std::span<const double> z,
                                        double rho) {
  return detail::values("sorvenat_exact", sorvenat_exact, d, detail::exact_weights(d, z), rho);
}
inline void exact(std::span<const double> d, std::span<const double> z, double rho,
                  std::span<double> lambda, std::span<double> q, std::ptrdiff_t ldq) {
  detail::call_into("sorvenat_exact", sorvenat_exact, d, detail::exact_weights(d, z), rho, lambda,
                    q, ldq);
}

// sorvenat::update goes here, over sorvenat_update, in the same three forms.

}  // namespace sorvenat
