/*
 * Builds host arrays for the two modules, calls them, and judges what they return against the
 * matrix the inputs describe. A test passes its d, z and scalar to a call and also to the matching
 * matrix and norm functions; expect_decomposition then takes that matrix, the norm and the
 * returned lambda and Q. The matrix is formed directly from its definition, so the judgement does
 * not depend on the solvers under test. Matrices are column-major throughout, with element (i, j)
 * at j*m + i.
 */
#include "tests/gateway_arrow/arrow_fixture.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvenat::test {

CallResult call_arrow(int nlhs, const std::vector<ArrayValue>& inputs) {
  return sorvenat::testing::call_module_file(SORVENAT_ARROW_MODULE_PATH, nlhs, inputs);
}

CallResult call_eig(int nlhs, const std::vector<ArrayValue>& inputs) {
  return sorvenat::testing::call_module_file(SORVENAT_EIG_MODULE_PATH, nlhs, inputs);
}

ArrayValue complex_column(const std::vector<Complex>& values) {
  std::vector<double> re, im;
  for (const Complex& v : values) {
    re.push_back(v.real());
    im.push_back(v.imag());
  }
  // The host's array keeps real and imaginary parts in two separate vectors of equal length, so
  // the column starts as a real one and gains its imaginary part here.
  ArrayValue column = ArrayValue::column(re);
  column.is_complex = true;
  column.imag = im;
  return column;
}

ArrayValue char_row(const char* text) {
  // Each character becomes one element holding its code, without the terminating zero: "accurate"
  // gives 8 elements. The class is then changed, which turns the row of numbers into text.
  ArrayValue row =
      ArrayValue::row(std::vector<double>(text, text + std::char_traits<char>::length(text)));
  row.array_class = host::ArrayClass::kChar;
  return row;
}

std::vector<Complex> complex_elements(const ArrayValue& value) {
  std::vector<Complex> out(value.real.size());
  for (std::size_t k = 0; k < out.size(); ++k) {
    // The imaginary part is read only if the array is marked complex, since a real one need not
    // have any.
    out[k] = Complex(value.real[k], value.is_complex ? value.imag[k] : 0.0);
  }
  return out;
}

std::vector<Complex> arrowhead_matrix(const std::vector<double>& d, const std::vector<Complex>& z,
                                      double alpha) {
  const std::size_t m = d.size() + 1;
  std::vector<Complex> a(m * m, 0.0);
  for (std::size_t i = 0; i < d.size(); ++i) {
    a[i * m + i] = d[i];
    // For two poles m = 3: z[0] goes to a[6], the top of the last column, its conjugate to a[2],
    // the bottom of the first, and alpha to a[8].
    a[(m - 1) * m + i] = z[i];             // column m-1, row i: z
    a[i * m + (m - 1)] = std::conj(z[i]);  // row m-1, column i: z^H
  }
  a[m * m - 1] = alpha;
  return a;
}

std::vector<Complex> rank_one_matrix(const std::vector<double>& d, const std::vector<Complex>& z,
                                     double rho) {
  const std::size_t m = d.size();
  std::vector<Complex> a(m * m, 0.0);
  for (std::size_t j = 0; j < m; ++j) {
    for (std::size_t i = 0; i < m; ++i) a[j * m + i] = rho * z[i] * std::conj(z[j]);
    // Added after the column has been filled, because the loop above assigns its elements and
    // would overwrite a pole stored earlier.
    a[j * m + j] += d[j];
  }
  return a;
}

// An upper bound of the 2-norm: the diagonal contributes its largest modulus and the border ||z||.
// std::norm is the squared modulus, hence the root at the end. With d = {1, -2}, z = {3, 4} and
// alpha = 0.5 the result is 2 + 5 = 7.
double arrow_norm(const std::vector<double>& d, const std::vector<Complex>& z, double alpha) {
  double size = std::fabs(alpha), z_squared = 0.0;
  for (std::size_t i = 0; i < d.size(); ++i) {
    size = std::max(size, std::fabs(d[i]));
    z_squared += std::norm(z[i]);
  }
  return size + std::sqrt(z_squared);
}

// Also an upper bound, but z enters squared, as rho z z^H has norm |rho| ||z||^2. With d = {1,
// -2}, z = {3, 4} and rho = -2 the result is 2 + 50 = 52.
double rank_one_norm(const std::vector<double>& d, const std::vector<Complex>& z, double rho) {
  double size = 0.0, z_squared = 0.0;
  for (std::size_t i = 0; i < d.size(); ++i) {
    size = std::max(size, std::fabs(d[i]));
    z_squared += std::norm(z[i]);
  }
  return size + std::fabs(rho) * z_squared;
}

namespace {

// 1 + 2^-60 is held apart from 1 in long double (x87's 64-bit mantissa),
// not where long double is double or is computed as double.
bool long_double_is_wider() {
  // volatile makes the sum and the comparison happen at run time. Folded by the compiler, they
  // would describe its arithmetic and not that of the machine or emulator running the test.
  volatile long double one = 1.0L;
  volatile long double nudged = one + std::ldexp(1.0L, -60);
  return nudged != one;
}

}  // namespace

void expect_decomposition(const std::vector<Complex>& a, double norm_a,
                          const std::vector<double>& lambda, const std::vector<Complex>& q) {
  const auto m = static_cast<Eigen::Index>(lambda.size());
  // The copy loop below indexes a and q by lambda's size, so a mismatch has to end the check here.
  ASSERT_EQ(a.size(), lambda.size() * lambda.size());
  ASSERT_EQ(q.size(), a.size());
  using Matrix = Eigen::Matrix<std::complex<long double>, Eigen::Dynamic, Eigen::Dynamic>;
  Matrix am(m, m), qm(m, m);
  for (Eigen::Index j = 0; j < m; ++j) {
    for (Eigen::Index i = 0; i < m; ++i) {
      const auto k = static_cast<std::size_t>(j * m + i);
      am(i, j) = a[k];
      qm(i, j) = q[k];
    }
  }
  const double u = std::numeric_limits<double>::epsilon() / 2;
  for (std::size_t k = 1; k < lambda.size(); ++k) {
    EXPECT_LE(lambda[k - 1], lambda[k]) << "not ascending at " << k;
  }
  // The truth: the dense solver in long double, whose own error (some
  // 2^-64 ||A|| times a small factor) is far below the bound. Where long
  // double is no wider than double (valgrind's emulation) the dense
  // solver's error exceeds the bound, and the residuals below, for
  // orthonormal columns, place every eigenvalue within them instead.
  if (long_double_is_wider()) {
    // Eigen returns the eigenvalues in ascending order, the order just checked for lambda, so the
    // two can be compared index by index.
    const Eigen::SelfAdjointEigenSolver<Matrix> dense(am, Eigen::EigenvaluesOnly);
    for (Eigen::Index j = 0; j < m; ++j) {
      const long double exact = dense.eigenvalues()(j);
      const auto error =
          std::fabs(static_cast<long double>(lambda[static_cast<std::size_t>(j)]) - exact);
      EXPECT_LE(static_cast<double>(error), 16 * u * norm_a) << "lambda(" << j + 1 << ")";
    }
  }
  const Matrix gram = qm.adjoint() * qm - Matrix::Identity(m, m);
  EXPECT_LE(static_cast<double>(gram.cwiseAbs().maxCoeff()), 10.0 * m * u);
  for (Eigen::Index j = 0; j < m; ++j) {
    // Formed in long double, so that rounding in the product stays small beside the bound where
    // that type is wider. For m = 6 the bound is 60 u, about 6.7e-15, times the norm.
    const auto residual =
        (am * qm.col(j) - static_cast<long double>(lambda[static_cast<std::size_t>(j)]) * qm.col(j))
            .norm();
    EXPECT_LE(static_cast<double>(residual), 10.0 * m * u * norm_a) << "column " << j + 1;
  }
}

}  // namespace sorvenat::test
