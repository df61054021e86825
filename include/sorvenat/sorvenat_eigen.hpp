// sorvenat from C++20 with Eigen: the functions of sorvenat.hpp on
// Eigen::VectorXd and Eigen::MatrixXd (column-major, as the C functions
// take them). Optional: only a program that includes this header needs
// Eigen; the library itself does not.
//
//   const sorvenat::EigenDecomposition e = sorvenat::eig(d, z, rho);   // e.lambda, e.q
//   const Eigen::VectorXd lambda = sorvenat::eig_values(d, z, rho);
//   const sorvenat::EigenDecomposition u = sorvenat::update(e.lambda, e.q, v, 2.0);
#pragma once

#include <Eigen/Core>
#include <sorvenat/sorvenat.hpp>

#include <cstddef>
#include <span>

namespace sorvenat {

// lambda ascending; column j of q its eigenvector.
struct EigenDecomposition {
  Eigen::VectorXd lambda;
  Eigen::MatrixXd q;
};

namespace detail {

inline std::span<const double> as_span(const Eigen::VectorXd& x) {
  return {x.data(), static_cast<std::size_t>(x.size())};
}
inline std::span<const double> as_span(const Eigen::MatrixXd& x) {
  return {x.data(), static_cast<std::size_t>(x.size())};
}
inline std::span<double> as_span(Eigen::VectorXd& x) {
  return {x.data(), static_cast<std::size_t>(x.size())};
}
inline std::span<double> as_span(Eigen::MatrixXd& x) {
  return {x.data(), static_cast<std::size_t>(x.size())};
}

}  // namespace detail

// sorvenat::eig on Eigen vectors (z of d's size).
inline EigenDecomposition eig(const Eigen::VectorXd& d, const Eigen::VectorXd& z, double rho,
                              Accuracy accuracy = Accuracy::kNormwise) {
  EigenDecomposition e{Eigen::VectorXd(d.size()), Eigen::MatrixXd(d.size(), d.size())};
  eig(detail::as_span(d), detail::as_span(z), rho, detail::as_span(e.lambda), detail::as_span(e.q),
      d.size() > 1 ? d.size() : 1, accuracy);
  return e;
}
inline Eigen::VectorXd eig_values(const Eigen::VectorXd& d, const Eigen::VectorXd& z, double rho,
                                  Accuracy accuracy = Accuracy::kNormwise) {
  Eigen::VectorXd lambda(d.size());
  eig(detail::as_span(d), detail::as_span(z), rho, detail::as_span(lambda), {}, 1, accuracy);
  return lambda;
}

// sorvenat::exact: the bits of the MATLAB function sorvenat.
inline EigenDecomposition exact(const Eigen::VectorXd& d, const Eigen::VectorXd& z, double rho) {
  EigenDecomposition e{Eigen::VectorXd(d.size()), Eigen::MatrixXd(d.size(), d.size())};
  exact(detail::as_span(d), detail::as_span(z), rho, detail::as_span(e.lambda),
        detail::as_span(e.q), d.size() > 1 ? d.size() : 1);
  return e;
}

// sorvenat::update: U0 n-by-n, V n-by-k, rho one value or k values.
inline EigenDecomposition update(const Eigen::VectorXd& lambda0, const Eigen::MatrixXd& u0,
                                 const Eigen::MatrixXd& v, const Eigen::VectorXd& rho) {
  const Eigen::Index n = lambda0.size();
  EigenDecomposition e{Eigen::VectorXd(n), Eigen::MatrixXd(n, n)};
  update(detail::as_span(lambda0), detail::as_span(u0), detail::as_span(v), detail::as_span(rho),
         detail::as_span(e.lambda), detail::as_span(e.q), n > 1 ? n : 1);
  return e;
}
inline EigenDecomposition update(const Eigen::VectorXd& lambda0, const Eigen::MatrixXd& u0,
                                 const Eigen::MatrixXd& v, double rho) {
  return update(lambda0, u0, v, Eigen::VectorXd::Constant(1, rho));
}
inline Eigen::VectorXd update_values(const Eigen::VectorXd& lambda0, const Eigen::MatrixXd& u0,
                                     const Eigen::MatrixXd& v, double rho) {
  Eigen::VectorXd lambda(lambda0.size());
  const double rho_one[1] = {rho};
  update(detail::as_span(lambda0), detail::as_span(u0), detail::as_span(v),
         std::span<const double>(rho_one, 1), detail::as_span(lambda), {}, 1);
  return lambda;
}

}  // namespace sorvenat
