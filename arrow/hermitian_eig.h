// The Hermitian problems with a complex z: diag(d) + rho*z*z^H and the
// arrowhead [diag(d) z; z^H alpha] (d, rho and alpha real).
//
// With z_j = |z_j| phi_j (phi_j = z_j/|z_j|, 1 for z_j = 0) and the unitary
// S = diag(phi) (diag(phi, 1) for the arrowhead), A = S B S^H with B the
// real problem of weights |z|: the eigenvalues are B's, bit for bit, and the
// eigenvectors S times B's (row r of each column times phi_r).
#pragma once

#include <complex>
#include <cstddef>
#include <span>

#include "eig/rank_one_eig.h"

namespace sorvenat {

// As rank_one_eig, with q (n columns of ldq >= n) complex.
EigStatus hermitian_eig(const CallContext& context, std::span<const double> d,
                        std::span<const std::complex<double>> z, double rho,
                        std::span<double> lambda, std::complex<double>* q, std::ptrdiff_t ldq,
                        EigAccuracy accuracy = EigAccuracy::kNormwise);

// As arrowhead_eig, with q (n + 1 columns of ldq >= n + 1) complex.
EigStatus hermitian_arrowhead_eig(const CallContext& context, std::span<const double> d,
                                  std::span<const std::complex<double>> z, double alpha,
                                  std::span<double> lambda, std::complex<double>* q,
                                  std::ptrdiff_t ldq,
                                  EigAccuracy accuracy = EigAccuracy::kNormwise);

}  // namespace sorvenat
