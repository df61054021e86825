// Two inputs the bare driver would answer wrongly and the gateway mends:
// d given as a row, and z longer than unit length for n >= 3.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>

#include "tests/gateway/module_fixture.h"

namespace sorvenat::test {
namespace {

Eigen::MatrixXd dense_matrix(const std::vector<double>& d, const std::vector<double>& z,
                             double rho) {
  const Eigen::Index n = static_cast<Eigen::Index>(d.size());
  const Eigen::VectorXd zv = Eigen::Map<const Eigen::VectorXd>(z.data(), n);
  Eigen::MatrixXd a = rho * zv * zv.transpose();
  for (Eigen::Index j = 0; j < n; ++j) a(j, j) += d[static_cast<std::size_t>(j)];
  return a;
}

// Eigenvalues against the dense solver, and every column of Q an eigenvector.
void expect_decomposition(const std::vector<double>& d, const std::vector<double>& z, double rho,
                          const CallResult& r) {
  ASSERT_FALSE(r.raised) << r.error_text();
  const Eigen::MatrixXd a = dense_matrix(d, z, rho);
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> reference(a);
  const double tolerance = 1e-14 * a.norm();
  const auto n = static_cast<Eigen::Index>(d.size());
  const std::vector<double>& lambda = r.outputs[0]->real;
  for (Eigen::Index i = 0; i < n; ++i) {
    EXPECT_NEAR(lambda[static_cast<std::size_t>(i)], reference.eigenvalues()(i), tolerance)
        << "root " << i + 1;
  }
  if (r.outputs.size() < 2) return;
  const Eigen::MatrixXd q = Eigen::Map<const Eigen::MatrixXd>(r.outputs[1]->real.data(), n, n);
  for (Eigen::Index i = 0; i < n; ++i) {
    const Eigen::VectorXd column = q.col(i).normalized();
    const double residual = (a * column - lambda[static_cast<std::size_t>(i)] * column).norm();
    EXPECT_LE(residual, tolerance) << "column " << i + 1;
  }
}

// A row d of k elements is the order-k problem, not order 1.
TEST(GatewayMendedFaults, RowVectorDUsesAllElements) {
  const std::vector<double> d = {-1.0, 0.5, 2.0, 3.5};
  const std::vector<double> z = {0.5, -0.25, 0.5, 0.25};
  const CallResult column = call_module(2, problem(d, z, 0.5));
  const CallResult row =
      call_module(2, {ArrayValue::row(d), ArrayValue::row(z), ArrayValue::scalar(0.5)});
  ASSERT_FALSE(row.raised) << row.error_text();
  ASSERT_TRUE(row.outputs[0] && row.outputs[1]);
  EXPECT_EQ(row.outputs[0]->rows, 4);
  EXPECT_EQ(row.outputs[0]->cols, 1);
  EXPECT_EQ(row.outputs[1]->rows, 4);
  EXPECT_EQ(row.outputs[1]->cols, 4);
  EXPECT_EQ(bits(row.outputs[0]->real), bits(column.outputs[0]->real));
  EXPECT_EQ(bits(row.outputs[1]->real), bits(column.outputs[1]->real));
  expect_decomposition(d, z, 0.5, row);
}

// sum z_j^2 = 3: the largest root lies beyond d_n + rho, where the bare
// driver does not look. Through the module every root is right.
TEST(GatewayMendedFaults, LongZIsRescaled) {
  const std::vector<double> d = {0.0, 1.0, 2.0};
  const std::vector<double> z = {1.0, 1.0, 1.0};
  const double true_largest =
      Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(dense_matrix(d, z, 1.0)).eigenvalues()(2);
  // The root lies beyond d_n + rho, outside the iteration's bracket; the
  // driver carries it on up to rho * sum z_j^2 and finds it all the same.
  const double eps = 0x1p-53;
  EXPECT_LE(std::fabs(call_driver(false, d, z, 1.0).lambda[2] - true_largest),
            32.0 * eps * (2.0 + 3.0));

  for (const int nlhs : {1, 2}) {
    SCOPED_TRACE(nlhs);
    expect_decomposition(d, z, 1.0, call_module(nlhs, problem(d, z, 1.0)));
  }
  // Exactly the driver's answer for the same matrix written with z/||z||
  // and rho*||z||^2.
  const double norm = std::sqrt(3.0);
  const std::vector<double> unit(3, 1.0 / norm);
  const DirectResult direct = call_driver(true, d, unit, (1.0 * norm) * norm);
  const CallResult r = call_module(2, problem(d, z, 1.0));
  EXPECT_EQ(bits(r.outputs[0]->real), bits(direct.lambda));
  EXPECT_EQ(bits(r.outputs[1]->real), bits(direct.q));
}

// The norm is taken without overflow: sum z_j^2 overflows here, while
// rho*||z||^2 = 4e10 is harmless.
TEST(GatewayMendedFaults, HugeZWithTinyRho) {
  const std::vector<double> d = {-1.0, 0.0, 1.0, 2.0};
  const std::vector<double> z = {1e155, -1e155, 1e155, 1e155};
  const double rho = 1e-300;
  expect_decomposition(d, z, rho, call_module(2, problem(d, z, rho)));
}

// With sum z_j^2 <= 1 nothing is rescaled, down to the last bit; exactly 1
// included.
TEST(GatewayMendedFaults, UnitZUnchanged) {
  const std::vector<double> d = {0.0, 1.0, 2.0, 3.0};
  for (const auto& z :
       {std::vector<double>{0.5, 0.5, -0.5, 0.5}, std::vector<double>{0.125, 0.25, -0.5, 0.75}}) {
    const DirectResult direct = call_driver(true, d, z, 1.0);
    const CallResult r = call_module(2, problem(d, z, 1.0));
    ASSERT_FALSE(r.raised) << r.error_text();
    EXPECT_EQ(bits(r.outputs[0]->real), bits(direct.lambda));
    EXPECT_EQ(bits(r.outputs[1]->real), bits(direct.q));
  }
}

}  // namespace
}  // namespace sorvenat::test
