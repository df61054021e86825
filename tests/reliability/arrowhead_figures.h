// Accuracy figures of a computed eigendecomposition of the arrowhead
// [diag(d) z; z^H alpha] (z real or complex) against its MPFR truth, each in
// the unit of its bound; products in long double.
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "tests/reliability/arrowhead_reference.h"

namespace sorvenat::reliability {

struct ArrowheadFigures {
  double value = 0;           // max |lambda_i - true| / (eps ||A||)
  double residual = 0;        // max ||A q - lambda q|| / (N eps ||A||)
  double orthogonality = 0;   // max |(Q^H Q - I)_ij| / (N eps)
  double relative_value = 0;  // max |lambda_i - true| / (eps |true|)
  double relative_entry = 0;  // max over simple eigenvalues' unit vectors of
                              // ||q_ri| - |true_ri|| / (eps |true_ri|) (a
                              // true zero entry must be 0)
};

// ||A|| is the truth's spectral norm; eps = 2^-53; N = n + 1. The truth is
// that of the real arrowhead with |z| (the same eigenvalues, and the moduli
// of the vectors' entries). q: N-by-N column-major.
ArrowheadFigures arrowhead_figures(std::span<const double> d,
                                   std::span<const std::complex<double>> z, double alpha,
                                   const ArrowheadReference& truth, std::span<const double> lambda,
                                   std::span<const std::complex<double>> q);

ArrowheadFigures worse(const ArrowheadFigures& a, const ArrowheadFigures& b);

}  // namespace sorvenat::reliability
