#include "arrow/hermitian_eig.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "arrow/arrowhead_eig.h"
#include "driver/execution_plan.h"
#include "driver/large_pages.h"
#include "driver/parallel_for.h"
#include "guard/power_of_two.h"

namespace sorvenat {
namespace {

// z/|z| for z != 0 with a finite modulus. Below the normal range |z| is
// rounded to the subnormal grid, with a relative error up to a half
// (2^-12 at |z| = 1e-320), and so would the phase's modulus be: there both
// parts are first scaled by 2^600, which is exact for subnormal numbers.
std::complex<double> unit_phase(std::complex<double> z, double modulus) {
  if (modulus < std::numeric_limits<double>::min()) {
    const double up = guard::power_of_two(600);
    z = {z.real() * up, z.imag() * up};
    modulus = std::hypot(z.real(), z.imag());
  }
  return {z.real() / modulus, z.imag() / modulus};
}

// |z_j| and phi_j = z_j/|z_j| (1 for z_j = 0); false for a NaN or Inf part.
bool moduli_and_phases(std::span<const std::complex<double>> z, std::vector<double>& modulus,
                       std::vector<std::complex<double>>& phase) {
  modulus.resize(z.size());
  phase.resize(z.size());
  for (std::size_t j = 0; j < z.size(); ++j) {
    if (!std::isfinite(z[j].real()) || !std::isfinite(z[j].imag())) return false;
    modulus[j] = std::hypot(z[j].real(), z[j].imag());
    phase[j] = modulus[j] == 0.0 || !std::isfinite(modulus[j]) ? std::complex<double>(1.0)
                                                               : unit_phase(z[j], modulus[j]);
  }
  return true;
}

// Column j of S times the real order-by-order real_q (leading dimension
// order) into out: row r < phase.size() times phase[r], the rest as it is.
void scaled_column(std::size_t order, const double* real_q,
                   const std::vector<std::complex<double>>& phase, std::size_t j,
                   std::complex<double>* out) {
  const double* column = real_q + j * order;
  std::size_t r = 0;
  for (; r < phase.size(); ++r) out[r] = phase[r] * column[r];
  for (; r < order; ++r) out[r] = column[r];
}

// q = S times real_q, the columns shared out over the threads the solver used (a pass over
// 3 order^2 doubles, as long as the real solve's vectors at n = 4000 on one
// thread).
void scaled_back(const CallContext& context, std::size_t order, const double* real_q,
                 const std::vector<std::complex<double>>& phase, std::complex<double>* q,
                 std::ptrdiff_t ldq) {
  std::atomic<std::size_t> next{0};
  parallel_for(plan_for(context, static_cast<index_t>(order)).threads, [&](int) {
    for (std::size_t j = next.fetch_add(1); j < order; j = next.fetch_add(1)) {
      scaled_column(order, real_q, phase, j, q + static_cast<std::ptrdiff_t>(j) * ldq);
    }
  });
}

// The real problem of weights |z| by `solve`, then S times its vectors.
template <class Solve>
EigStatus hermitian(const CallContext& context, std::span<const std::complex<double>> z,
                    std::size_t order, std::span<double> lambda, std::complex<double>* q,
                    std::ptrdiff_t ldq, Solve solve) {
  if (lambda.size() < order) return EigStatus::kSizeMismatch;
  if (q != nullptr && ldq < static_cast<std::ptrdiff_t>(order)) return EigStatus::kSizeMismatch;
  std::vector<double> modulus;
  std::vector<std::complex<double>> phase;
  if (!moduli_and_phases(z, modulus, phase)) return EigStatus::kNotFinite;
  if (std::any_of(modulus.begin(), modulus.end(), [](double m) { return !std::isfinite(m); })) {
    return EigStatus::kNotRepresentable;
  }
  // The real vectors in a buffer left uninitialised: the solver touches its
  // pages first, shared over its threads (zeroing order^2 doubles on this
  // thread cost more than the real solve at n = 4000).
  const std::unique_ptr<double[]> real_q(q != nullptr ? new double[order * order] : nullptr);
  if (q != nullptr) advise_large_pages(real_q.get(), order * order * sizeof(double));
  const EigStatus status = solve(modulus, real_q.get());
  if (status == EigStatus::kOk && q != nullptr) {
    scaled_back(context, order, real_q.get(), phase, q, ldq);
  }
  return status;
}

}  // namespace

EigStatus hermitian_eig(const CallContext& context, std::span<const double> d,
                        std::span<const std::complex<double>> z, double rho,
                        std::span<double> lambda, std::complex<double>* q, std::ptrdiff_t ldq,
                        EigAccuracy accuracy) {
  if (z.size() != d.size()) return EigStatus::kSizeMismatch;
  const std::size_t order = d.size();
  return hermitian(context, z, order, lambda, q, ldq,
                   [&](const std::vector<double>& modulus, double* rq) {
                     return rank_one_eig(context, d, modulus, rho, lambda, rq,
                                         static_cast<std::ptrdiff_t>(order), accuracy);
                   });
}

EigStatus hermitian_arrowhead_eig(const CallContext& context, std::span<const double> d,
                                  std::span<const std::complex<double>> z, double alpha,
                                  std::span<double> lambda, std::complex<double>* q,
                                  std::ptrdiff_t ldq, EigAccuracy accuracy) {
  if (z.size() != d.size()) return EigStatus::kSizeMismatch;
  const std::size_t order = d.size() + 1;
  return hermitian(context, z, order, lambda, q, ldq,
                   [&](const std::vector<double>& modulus, double* rq) {
                     return arrowhead_eig(context, d, modulus, alpha, lambda, rq,
                                          static_cast<std::ptrdiff_t>(order), accuracy);
                   });
}

}  // namespace sorvenat
