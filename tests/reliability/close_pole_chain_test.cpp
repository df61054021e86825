// A chain of poles each one folding tolerance from the next,
// d_j = j 2^-54 / 2^ceil(log2 sqrt n), z = (1, 2^-20, ..., 2^-20), rho = 1:
// folded pole by pole into one, a run would move the largest eigenvalue by
// about sqrt(n)/4 eps ||A||. A run spans one tolerance at most, and the
// largest eigenvalue of sorvenat_eig stays within 16 eps ||A|| (eps =
// 2^-53, the unit of every documented bound) of the MPFR root.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <vector>

#include "driver/call_context.h"
#include "eig/rank_one_eig.h"

namespace sorvenat::reliability {
namespace {

// The largest root of 1/rho + sum_j z_j^2 / (d_j - x), by bisection at 320
// bits over (d_n, d_n + rho ||z||^2], less its estimate, in units of eps.
double largest_root_error(const std::vector<double>& d, const std::vector<double>& z, double rho,
                          double estimate, double unit) {
  mpfr_t low, high, middle, f, term, weight;
  mpfr_inits2(320, low, high, middle, f, term, weight, static_cast<mpfr_ptr>(nullptr));
  double squares = 0;
  for (const double w : z) squares += w * w;
  mpfr_set_d(low, d.back(), MPFR_RNDN);
  mpfr_set_d(high, d.back() + 2 * rho * squares, MPFR_RNDU);
  for (int step = 0; step < 220; ++step) {
    mpfr_add(middle, low, high, MPFR_RNDN);
    mpfr_div_2ui(middle, middle, 1, MPFR_RNDN);
    mpfr_set_d(f, 1.0 / rho, MPFR_RNDN);
    for (std::size_t j = 0; j < d.size(); ++j) {
      mpfr_set_d(term, d[j], MPFR_RNDN);
      mpfr_sub(term, term, middle, MPFR_RNDN);
      mpfr_set_d(weight, z[j], MPFR_RNDN);
      mpfr_sqr(weight, weight, MPFR_RNDN);
      mpfr_div(term, weight, term, MPFR_RNDN);
      mpfr_add(f, f, term, MPFR_RNDN);
    }
    mpfr_set(mpfr_sgn(f) > 0 ? high : low, middle, MPFR_RNDN);
  }
  mpfr_set_d(term, estimate, MPFR_RNDN);
  mpfr_sub(term, term, low, MPFR_RNDN);
  const double error = std::fabs(mpfr_get_d(term, MPFR_RNDN)) / unit;
  mpfr_clears(low, high, middle, f, term, weight, static_cast<mpfr_ptr>(nullptr));
  return error;
}

TEST(ClosePoleChain, LargestEigenvalueWithinTheBoundAtEveryOrder) {
  for (const int n : {1024, 4096, 16384, 65536}) {
    const int k = static_cast<int>(std::ceil(std::log2(std::sqrt(static_cast<double>(n)))));
    std::vector<double> d(n), z(n, 0x1p-20);
    for (int j = 0; j < n; ++j) d[j] = std::ldexp((j + 1) * 0x1p-54, -k);
    z[0] = 1;
    std::vector<double> lambda(n);
    ASSERT_EQ(rank_one_eig(CallContext{}, d, z, 1.0, lambda, nullptr, 0), EigStatus::kOk);
    double squares = 0;
    for (const double w : z) squares += w * w;
    const double unit = 0x1p-53 * (d.back() + squares);
    const double error = largest_root_error(d, z, 1.0, lambda.back(), unit);
    std::printf("n = %5d: largest eigenvalue %.2f eps ||A||\n", n, error);
    EXPECT_LE(error, 16.0) << n;
  }
}

}  // namespace
}  // namespace sorvenat::reliability
