#include "tests/gateway_eig/eig_fixture.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "tools/run/decomposition_check.h"

namespace sorvenat::test {

CallResult call_eig(int nlhs, const std::vector<ArrayValue>& inputs,
                    const host::CallOptions& options) {
  return sorvenat::testing::call_module_file(SORVENAT_EIG_MODULE_PATH, nlhs, inputs, options);
}

std::vector<ArrayValue> eig_problem(std::vector<double> d, std::vector<double> z, double rho) {
  return sorvenat::testing::column_inputs(std::move(d), std::move(z), rho);
}

ArrayValue char_row(const std::string& text) {
  ArrayValue row = ArrayValue::row(std::vector<double>(text.begin(), text.end()));
  row.array_class = host::ArrayClass::kChar;
  return row;
}

std::vector<ArrayValue> accurate_problem(std::vector<double> d, std::vector<double> z, double rho) {
  std::vector<ArrayValue> inputs = eig_problem(std::move(d), std::move(z), rho);
  inputs.push_back(char_row("accurate"));
  return inputs;
}

double matrix_norm(const std::vector<double>& d, const std::vector<double>& z, double rho) {
  double d_max = 0.0;
  double z_squared = 0.0;
  for (std::size_t i = 0; i < d.size(); ++i) {
    d_max = std::max(d_max, std::fabs(d[i]));
    z_squared += z[i] * z[i];
  }
  return d_max + std::fabs(rho) * z_squared;
}

void expect_accurate(const std::vector<double>& d, const std::vector<double>& z, double rho,
                     const std::vector<double>& lambda, const std::vector<double>& q) {
  const auto n = static_cast<Eigen::Index>(d.size());
  ASSERT_EQ(lambda.size(), d.size());
  const Eigen::Map<const Eigen::VectorXd> dv(d.data(), n);
  const Eigen::Map<const Eigen::VectorXd> zv(z.data(), n);
  const Eigen::MatrixXd a = Eigen::MatrixXd(dv.asDiagonal()) + rho * zv * zv.transpose();
  const double eps = std::numeric_limits<double>::epsilon();
  const double norm_a = matrix_norm(d, z, rho);

  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> dense(a, Eigen::EigenvaluesOnly);
  for (Eigen::Index j = 0; j < n; ++j) {
    const auto k = static_cast<std::size_t>(j);
    if (j > 0) {
      EXPECT_LE(lambda[k - 1], lambda[k]) << "not ascending at " << j;
    }
    EXPECT_LE(std::fabs(lambda[k] - dense.eigenvalues()(j)), (16 + 8) * eps * norm_a)
        << "lambda(" << j + 1 << ")";
  }
  if (q.empty()) return;
  ASSERT_EQ(q.size(), d.size() * d.size());
  // The decomposition checker of sorvenat-run, as for a function that
  // promises unit columns: every figure in n eps (eps = 2^-53) against
  // ||A|| = max|d| + |rho| ||z||^2, all held to 10.
  run::CheckOptions options;
  options.unit_columns = true;
  const run::DecompositionCheck check = run::check_decomposition(d, z, rho, lambda, q, options);
  EXPECT_LE(check.orthonormality.value_or(1e300), run::kUnitColumnsLimit);
  EXPECT_LE(check.orthogonality, run::kUnitColumnsLimit);
  EXPECT_LE(check.residual, run::kUnitColumnsLimit);
}

}  // namespace sorvenat::test
