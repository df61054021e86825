// sorvenat/sorvenat_eigen.hpp: the calls on Eigen vectors and matrices give
// the span calls' bits, and their errors.
#include <sorvenat/sorvenat_eigen.hpp>

#include <gtest/gtest.h>

#include <vector>

#include "tests/capi/capi_fixture.h"

namespace sorvenat::test {
namespace {

// Copies the elements in storage order. Both overloads are needed because a VectorXd and a
// MatrixXd are distinct types.
std::vector<double> as_vector(const Eigen::VectorXd& x) {
  return {x.data(), x.data() + x.size()};
}
// Eigen stores a MatrixXd by columns unless told otherwise, so the copy has the column-major
// layout that the span calls use for Q, U0 and V.
std::vector<double> as_vector(const Eigen::MatrixXd& x) {
  return {x.data(), x.data() + x.size()};
}

TEST(CppEigen, SameBitsAsTheSpanCalls) {
  // The data are out of order, repeat -0.25 and hold a zero weight, and rho is negative below: eig
  // takes all of this, while exact would refuse it.
  const std::vector<double> d = {2.0, -0.25, 0.5, -0.25, 1.5};
  const std::vector<double> z = {0.25, -0.5, 0.0, 0.375, -0.5};
  const Eigen::VectorXd de = Eigen::Map<const Eigen::VectorXd>(d.data(), 5);
  const Eigen::VectorXd ze = Eigen::Map<const Eigen::VectorXd>(z.data(), 5);
  for (const Accuracy accuracy : {Accuracy::kNormwise, Accuracy::kRelative}) {
    const Eigenpairs spans = eig(d, z, -0.75, accuracy);
    const EigenDecomposition e = eig(de, ze, -0.75, accuracy);
    EXPECT_EQ(bits(as_vector(e.lambda)), bits(spans.lambda));
    EXPECT_EQ(bits(as_vector(e.q)), bits(spans.q));
    EXPECT_EQ(bits(as_vector(eig_values(de, ze, -0.75, accuracy))), bits(spans.lambda));
  }
  // exact needs d strictly ascending, weights without zeros and a positive rho, hence the separate
  // data: 0, 1, 2, 3, 4 with weights 0.5.
  const Eigen::VectorXd ascending = Eigen::VectorXd::LinSpaced(5, 0.0, 4.0);
  const Eigen::VectorXd weights = Eigen::VectorXd::Constant(5, 0.5);
  const Eigenpairs exact_spans = exact(as_vector(ascending), as_vector(weights), 1.0);
  EXPECT_EQ(bits(as_vector(exact(ascending, weights, 1.0).q)), bits(exact_spans.q));

  // The update of that decomposition by two terms, rho one for each.
  const EigenDecomposition start = eig(de, ze, -0.75);
  Eigen::MatrixXd v(5, 2);
  // The comma initializer fills row by row, so column 0 is 1, -1, 0, 2, 0.5 and column 1 is 0,
  // 0.5, 0.25, 0, -1.
  v << 1, 0, -1, 0.5, 0, 0.25, 2, 0, 0.5, -1;
  const Eigen::VectorXd rho = (Eigen::VectorXd(2) << 2.0, -0.5).finished();
  const EigenDecomposition updated = update(start.lambda, start.q, v, rho);
  const Eigenpairs update_spans =
      update(as_vector(start.lambda), as_vector(start.q), as_vector(v), as_vector(rho));
  EXPECT_EQ(bits(as_vector(updated.lambda)), bits(update_spans.lambda));
  EXPECT_EQ(bits(as_vector(updated.q)), bits(update_spans.q));
  // One term with a scalar rho. The column is made a VectorXd first, since a column expression
  // could convert to either as_vector overload.
  EXPECT_EQ(bits(as_vector(update_values(start.lambda, start.q, v.col(0), 2.0))),
            bits(update_values(as_vector(start.lambda), as_vector(start.q),
                               as_vector(Eigen::VectorXd(v.col(0))), 2.0)));
}

TEST(CppEigen, ErrorsOfTheSpanCalls) {
  const Eigen::VectorXd d = Eigen::VectorXd::LinSpaced(4, 0.0, 3.0);
  try {
    // Reaching the next line means that nothing was thrown; ADD_FAILURE records this without
    // throwing, so the catch block is not entered.
    eig(d, Eigen::VectorXd::Constant(3, 0.5), 1.0);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), SORVENAT_SIZE_MISMATCH);
    EXPECT_EQ(error.message(), "z has 3 elements; expected as many as d (4).");
  }
  try {
    // Twice the identity has orthogonal columns of length 2, so only the unit length is violated,
    // and column 0 is the one reported.
    update(d, Eigen::MatrixXd::Identity(4, 4) * 2.0, Eigen::MatrixXd::Ones(4, 1), 1.0);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.code(), SORVENAT_NOT_ORTHONORMAL);
    EXPECT_EQ(error.message(),
              "column 0 of u0 has norm 2; expected orthonormal columns (of unit length to "
              "within 2^-20).");
  }
}

}  // namespace
}  // namespace sorvenat::test
