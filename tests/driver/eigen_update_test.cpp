// The sweep: workspace layouts, what is written and what is left alone.
#include "tools/batch/reference_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/reference_roots.h"

namespace sorvenat {
namespace {

constexpr double kSentinel = -777.0;

// Buffers with room to spare, filled with a sentinel, so that writes beyond
// the documented extent show.
struct Call {
  index_t want;
  index_t n;
  index_t ldw;
  index_t ldq;
  double rho;
  std::vector<double> d, z, lambda, work, q;

  Call(index_t want_vectors, std::vector<double> d_in, std::vector<double> z_in, double rho_in,
       std::size_t work_size, std::size_t q_size, index_t ld)
      : want(want_vectors),
        n(static_cast<index_t>(d_in.size())),
        ldw(ld),
        ldq(ld),
        rho(rho_in),
        d(std::move(d_in)),
        z(std::move(z_in)),
        lambda(d.size() + 2, kSentinel),
        work(work_size + 2, kSentinel),
        q(q_size + 2, kSentinel) {}

  void run() {
    reference::eigen_update(CallContext{}, &want, &n, lambda.data(), work.data(), &ldw, &rho,
                            d.data(), z.data(), q.data(), &ldq);
  }
};

const std::vector<double> kD4 = {0.0, 1.0, 2.0, 3.0};
const std::vector<double> kZ4 = {0.5, -0.5, 0.5, 0.5};

TEST(EigenUpdate, OrderZeroWritesNothing) {
  for (index_t want : {0, 1}) {
    Call c(want, {}, {}, 1.0, 4, 4, 1);
    c.run();
    EXPECT_EQ(c.lambda, std::vector<double>(2, kSentinel));
    EXPECT_EQ(c.work, std::vector<double>(6, kSentinel));
    EXPECT_EQ(c.q, std::vector<double>(6, kSentinel));
  }
}

TEST(EigenUpdate, OrderOneWithVectors) {
  Call c(1, {2.0}, {0.75}, 4.0, 1, 1, 1);
  c.run();
  EXPECT_EQ(c.lambda[0], (4.0 * 0.75) * 0.75 + 2.0);
  EXPECT_EQ(c.q[0], 1.0);
  EXPECT_EQ(c.z[0], 0.75);
}

TEST(EigenUpdate, OrderTwoCopiesTheUnitVectors) {
  Call c(1, {0.0, 1.0}, {1.0, 1.5}, 1.0, 4, 4, 2);
  c.run();
  EXPECT_EQ(c.lambda[0], 0.25);
  EXPECT_EQ(c.lambda[1], 4.0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(c.q[k], c.work[k]);
  EXPECT_NEAR(std::hypot(c.q[0], c.q[1]), 1.0, 2e-16);
  EXPECT_NEAR(std::hypot(c.q[2], c.q[3]), 1.0, 2e-16);
  EXPECT_EQ(c.z, (std::vector<double>{1.0, 1.5}));
}

// Any flag but 1 means eigenvalues only: one reused n-vector of workspace,
// ldw ignored, q and z untouched, for every order.
TEST(EigenUpdate, AnyOtherFlagComputesEigenvaluesOnly) {
  Call reference(1, kD4, kZ4, 1.0, 16, 16, 4);
  reference.run();
  for (index_t want : {0, 2, -1}) {
    for (index_t ldw : {1, 0, 99}) {
      Call c(want, kD4, kZ4, 1.0, 4, 1, ldw);
      c.run();
      for (int k = 0; k < 4; ++k) EXPECT_EQ(c.lambda[k], reference.lambda[k]);
      EXPECT_EQ(c.q, std::vector<double>(3, kSentinel));
      EXPECT_EQ(c.z, kZ4);
      // The workspace ends with the last root's delta vector, and stops there.
      for (int k = 0; k < 4; ++k) EXPECT_EQ(c.work[k], reference.work[12 + k]);
      EXPECT_EQ(c.work[4], kSentinel);
    }
  }
}

TEST(EigenUpdate, WritesExactlyItsExtents) {
  Call c(1, kD4, kZ4, 1.0, 16, 16, 4);
  c.run();
  EXPECT_EQ(c.lambda[4], kSentinel);
  EXPECT_EQ(c.work[16], kSentinel);
  EXPECT_EQ(c.q[16], kSentinel);
  EXPECT_NE(c.z, kZ4);  // scratch for the eigenvector weights when n >= 3
}

TEST(EigenUpdate, RootsAscendAndInterlace) {
  const std::vector<double> d = {-3.0, -1.0, -0.5, 0.0, 2.0, 7.0};
  const std::vector<double> z = {0.3, -0.2, 0.5, 0.1, -0.6, 0.4};
  Call c(0, d, z, 1.5, 6, 1, 1);
  c.run();
  const auto ref = testing::reference_roots(d, z, 1.5);
  for (std::size_t i = 0; i < d.size(); ++i) {
    EXPECT_LT(d[i], c.lambda[i]);
    if (i + 1 < d.size()) {
      EXPECT_LT(c.lambda[i], d[i + 1]);
    }
    EXPECT_NEAR(c.lambda[i], static_cast<double>(ref[i]), 1e-15 * 10);
  }
}

}  // namespace
}  // namespace sorvenat
