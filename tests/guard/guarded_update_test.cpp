// The guarded computation: plain bits for ordinary data, the same bits
// scaled for data scaled by a power of four, deflated weights as unit
// vectors, and answers where the plain computation loses its digits.
#include "guard/guarded_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/batch/reference_routines.h"

namespace sorvenat::guard {
namespace {

struct Solved {
  bool sound = false;
  std::vector<double> lambda;
  std::vector<double> q;
};

Solved guarded(const std::vector<double>& d, const std::vector<double>& z, double rho,
               bool vectors) {
  const index_t n = static_cast<index_t>(d.size());
  const std::size_t nn = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
  std::vector<double> d_work(d.size()), z_work(z.size()), work(vectors ? nn : d.size());
  Solved out;
  out.lambda.assign(d.size(), 0.0);
  out.q.assign(vectors ? nn : 1, 0.0);
  GuardedArrays a;
  a.n = n;
  a.want_vectors = vectors;
  a.d = d.data();
  a.z = z.data();
  a.rho = rho;
  a.d_work = d_work.data();
  a.z_work = z_work.data();
  a.lambda = out.lambda.data();
  a.q = out.q.data();
  a.work = work.data();
  out.sound = !guarded_eigen_update(CallContext{}, a).found;
  return out;
}

// eigen_update itself on the same data.
Solved plain(std::vector<double> d, std::vector<double> z, double rho) {
  const index_t n = static_cast<index_t>(d.size());
  const index_t flag = 1;
  std::vector<double> work(d.size() * d.size());
  Solved out;
  out.lambda.assign(d.size(), 0.0);
  out.q.assign(d.size() * d.size(), 0.0);
  reference::eigen_update(CallContext{}, &flag, &n, out.lambda.data(), work.data(), &n, &rho,
                          d.data(), z.data(), out.q.data(), &n);
  out.sound = true;
  return out;
}

std::vector<std::uint64_t> bits(const std::vector<double>& v) {
  std::vector<std::uint64_t> b;
  for (const double x : v) b.push_back(std::bit_cast<std::uint64_t>(x));
  return b;
}

// max_j ||A u_j - lambda_j u_j|| / ||A|| over the unit columns u_j, in long
// double, for A = diag(d) + rho z z'.
double relative_residual(const std::vector<double>& d, const std::vector<double>& z, double rho,
                         const Solved& s) {
  const std::size_t n = d.size();
  long double norm_a = 0;
  for (const double l : s.lambda) norm_a = std::max(norm_a, std::fabs(static_cast<long double>(l)));
  long double worst = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const double* column = &s.q[j * n];
    long double length = 0, projection = 0;
    for (std::size_t i = 0; i < n; ++i) {
      length += static_cast<long double>(column[i]) * column[i];
      projection += static_cast<long double>(z[i]) * column[i];
    }
    long double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const long double r = (static_cast<long double>(d[i]) - s.lambda[j]) * column[i] +
                            static_cast<long double>(rho) * projection * z[i];
      sum += r * r;
    }
    worst = std::max(worst, std::sqrt(sum / length) / norm_a);
  }
  return static_cast<double>(worst);
}

const std::vector<double> kD = {-1.0, 0.25, 0.5, 2.0, 3.5};
const std::vector<double> kZ = {0.3, -0.4, 0.5, 0.2, 0.6};

TEST(GuardedUpdate, OrdinaryDataKeepThePlainBits) {
  const Solved g = guarded(kD, kZ, 0.75, true);
  const Solved p = plain(kD, kZ, 0.75);
  ASSERT_TRUE(g.sound);
  EXPECT_EQ(bits(g.lambda), bits(p.lambda));
  EXPECT_EQ(bits(g.q), bits(p.q));
}

// d and rho times 4^k, far outside the plain range: solved at the plain
// scale (with z at unit length), so the results are the plain ones scaled,
// to rounding.
TEST(GuardedUpdate, DataScaledByPowersOfFourGiveThePlainResultsScaled) {
  const Solved p = plain(kD, kZ, 0.75);
  for (const int k : {-300, -90, 90, 250}) {
    SCOPED_TRACE(k);
    std::vector<double> d = kD;
    for (double& x : d) x = std::ldexp(x, 2 * k);
    const Solved g = guarded(d, kZ, std::ldexp(0.75, 2 * k), true);
    ASSERT_TRUE(g.sound);
    const double size = std::fabs(p.lambda.back());
    for (std::size_t i = 0; i < kD.size(); ++i) {
      EXPECT_NEAR(std::ldexp(g.lambda[i], -2 * k), p.lambda[i], 8 * 0x1p-53 * size);
    }
    // The columns are the same vectors up to their length.
    const std::size_t n = kD.size();
    for (std::size_t j = 0; j < n; ++j) {
      double gp = 0, gg = 0, pp = 0;
      for (std::size_t i = 0; i < n; ++i) {
        gp += g.q[j * n + i] * p.q[j * n + i];
        gg += g.q[j * n + i] * g.q[j * n + i];
        pp += p.q[j * n + i] * p.q[j * n + i];
      }
      EXPECT_NEAR(gp / std::sqrt(gg * pp), 1.0, 1e-14) << "column " << j + 1;
    }
  }
}

// A weight whose square underflows: its pole is an eigenvalue with the unit
// vector, and the other eigenpairs are those of the problem without it.
TEST(GuardedUpdate, NegligibleWeightIsDeflated) {
  const std::vector<double> d = {0.0, 1.0, 2.0, 3.0};
  const std::vector<double> z = {0.5, 1e-170, 0.5, 0.5};
  const Solved g = guarded(d, z, 1.0, true);
  const Solved reduced = plain({0.0, 2.0, 3.0}, {0.5, 0.5, 0.5}, 1.0);
  ASSERT_TRUE(g.sound);
  EXPECT_TRUE(std::is_sorted(g.lambda.begin(), g.lambda.end()));
  const auto at = std::find(g.lambda.begin(), g.lambda.end(), 1.0);
  ASSERT_NE(at, g.lambda.end());
  const std::size_t column = static_cast<std::size_t>(at - g.lambda.begin());
  std::size_t r = 0;
  for (std::size_t j = 0; j < 4; ++j) {
    for (std::size_t i = 0; i < 4; ++i) {
      if (j == column) {
        EXPECT_EQ(g.q[j * 4 + i], i == 1 ? 1.0 : 0.0);
      } else if (i == 1) {
        EXPECT_EQ(g.q[j * 4 + i], 0.0);
      }
    }
    if (j == column) continue;
    EXPECT_EQ(g.lambda[j], reduced.lambda[r]);
    for (std::size_t i = 0, ri = 0; i < 4; ++i) {
      if (i == 1) continue;
      EXPECT_EQ(g.q[j * 4 + i], reduced.q[r * 3 + ri]);
      ++ri;
    }
    ++r;
  }
}

// Data the plain computation gets wrong without a sign (a rank-one term
// 2^114 against poles 2^-534 of its size, weights 186 and 392 binades
// apart), a rank-one term beyond the range of d, which must be capped, and
// poles a subnormal gap apart, which must be folded into one.
TEST(GuardedUpdate, ExtremeDynamicRangesAreAnsweredWithSmallResiduals) {
  struct Case {
    std::vector<double> d, z;
    double rho;
  };
  const Case cases[] = {
      {{0x1.6ca1bb91e1cffp-420, 0x1.c5b8b773a8571p-420, 0x1.360d885400c7p-418},
       {0x1.5c7826d3d53a3p-7, 0x1.35f22fd34fb27p-193, -0x1.395abaaa06b57p-399},
       0x1.7d06aa78feb91p+128},
      {{0x1p-600, 0x1.8p-600, 0x1p-599, 0x1.4p-598}, {0.5, -0.5, 0.5, 0.5}, 0x1p+700},
      {{-1.0, 0.0, 0x1p-1070, 0x1.8p-1070, 1.0}, {0.4, 0.5, -0.4, 0.3, 0.5}, 1.0},
  };
  for (const Case& c : cases) {
    for (const bool vectors : {false, true}) {
      const Solved g = guarded(c.d, c.z, c.rho, vectors);
      ASSERT_TRUE(g.sound);
      const std::size_t n = c.d.size();
      for (std::size_t i = 0; i + 1 < n; ++i) {
        EXPECT_LE(c.d[i], g.lambda[i]);
        EXPECT_LE(g.lambda[i], c.d[i + 1]);
      }
      // Where the rank-one term dominates, the largest eigenvalue is
      // rho*||z||^2 to well within eps.
      long double rank_one = 0;
      for (const double x : c.z) rank_one += static_cast<long double>(x) * x;
      rank_one *= c.rho;
      if (rank_one > 0x1p64L * std::fabs(c.d[n - 1])) {
        EXPECT_LE(std::fabs(g.lambda[n - 1] - rank_one) / rank_one, 0x1p-52L);
      }
      if (vectors) {
        EXPECT_LE(relative_residual(c.d, c.z, c.rho, g), 10 * n * 0x1p-53);
      }
    }
  }
}

}  // namespace
}  // namespace sorvenat::guard
