// A complex z in sorvenat_arrow and sorvenat_eig: real eigenvalues, the
// bits of the real problem with |z|, a complex Q that decomposes the
// Hermitian matrix, the C++ solver's bits, pages, and Q's creation failure.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "arrow/hermitian_eig.h"
#include "tests/gateway_arrow/arrow_fixture.h"

namespace sorvenat::test {
namespace {

using Shapes = std::vector<std::pair<std::int32_t, std::int32_t>>;
using sorvenat::testing::bits;

// One problem kind to run every test on: which module is called, and the scalar that goes with it.
// The arrowhead flag also decides the order, n + 1 or n.
struct Form {
  const char* name;
  bool arrowhead;
  double scalar;  // alpha or rho
};

// The rank-one form appears with both signs of rho, since a negative one moves the eigenvalues
// down from the poles and a positive one moves them up.
const Form kForms[] = {{"sorvenat_arrow", true, -0.75},
                       {"sorvenat_eig", false, -0.75},
                       {"sorvenat_eig rho > 0", false, 2.0}};

CallResult call_form(const Form& form, int nlhs, const std::vector<ArrayValue>& inputs) {
  return form.arrowhead ? call_arrow(nlhs, inputs) : call_eig(nlhs, inputs);
}

// Zeros, real, purely imaginary and general entries, a repeated pole, and
// entries whose moduli are equal although the values differ.
std::vector<double> test_d(std::size_t n) {
  std::vector<double> d(n);
  // The poles repeat with period five: -2, 0, 2, -1, 1. test_z has the same period, so each pole
  // value always meets the same kind of weight; -2, for example, always has weight zero.
  for (std::size_t j = 0; j < n; ++j) d[j] = std::fmod(7.0 * static_cast<double>(j), 5.0) - 2;
  return d;
}
std::vector<Complex> test_z(std::size_t n) {
  std::vector<Complex> z(n);
  for (std::size_t j = 0; j < n; ++j) {
    const double t = static_cast<double>(j);
    switch (j % 5) {
      case 0:
        z[j] = 0.0;
        break;
      case 1:
        z[j] = Complex(0.0, 0.5 + t / 100);
        break;
      case 2:
        // Modulus 0.5 every time, always on the pole 2, which gives repeated poles with equal
        // weights.
        z[j] = Complex(-0.3, 0.4);
        break;
      case 3:
        // Falls from 0.19 at j = 3 and is negative from j = 13 on, so larger problems contain real
        // weights of both signs.
        z[j] = Complex(0.25 - t / 50, 0.0);
        break;
      default:
        // The modulus stays at about 0.1 while the phase changes with j: different values, equal
        // moduli up to rounding.
        z[j] = Complex(std::cos(t), std::sin(t)) * 0.1;
        break;
    }
  }
  return z;
}

std::vector<ArrayValue> complex_problem(const std::vector<double>& d, const std::vector<Complex>& z,
                                        double scalar) {
  return {ArrayValue::column(d), complex_column(z), ArrayValue::scalar(scalar)};
}

// The weights of the equivalent real problem. Writing z_j as |z_j| times a phase, a diagonal
// unitary matrix of the phases turns the complex matrix into the real one, so both have the same
// eigenvalues and only the vectors differ.
std::vector<double> moduli(const std::vector<Complex>& z) {
  std::vector<double> m;
  for (const Complex& v : z) m.push_back(std::abs(v));
  return m;
}

struct Direct {
  std::vector<double> lambda;
  std::vector<Complex> q;
};

// Calls the C++ solver that belongs to the form, always with vectors. m is one larger than d for
// the arrowhead and serves as the leading dimension of Q too. A status other than kOk is recorded
// without ending the test.
Direct solve_directly(const Form& form, const std::vector<double>& d, const std::vector<Complex>& z,
                      EigAccuracy accuracy) {
  const std::size_t m = d.size() + (form.arrowhead ? 1 : 0);
  Direct r{std::vector<double>(m), std::vector<Complex>(m * m)};
  const auto ldq = static_cast<std::ptrdiff_t>(m);
  const EigStatus status =
      form.arrowhead
          ? hermitian_arrowhead_eig(CallContext{}, d, z, form.scalar, r.lambda, r.q.data(), ldq,
                                    accuracy)
          : hermitian_eig(CallContext{}, d, z, form.scalar, r.lambda, r.q.data(), ldq, accuracy);
  EXPECT_EQ(status, EigStatus::kOk);
  return r;
}

// The solver returns complex elements and the host two real vectors; taking one part at a time
// lets them be compared bit for bit.
std::vector<double> parts(const std::vector<Complex>& x, bool imaginary) {
  std::vector<double> out;
  for (const Complex& v : x) out.push_back(imaginary ? v.imag() : v.real());
  return out;
}

TEST(ComplexCalls, HermitianProblemsDecomposeWithTheRealEigenvalues) {
  for (const Form& form : kForms) {
    // At n = 1 the only weight is zero, so nothing is coupled, yet Q must still come back complex.
    // At n = 7 two poles occur twice, and at n = 80 each of the five occurs 16 times.
    for (const std::size_t n : {std::size_t{1}, std::size_t{7}, std::size_t{80}}) {
      for (const bool accurate : {false, true}) {
        SCOPED_TRACE(std::string(form.name) + " n = " + std::to_string(n) +
                     (accurate ? " accurate" : ""));
        const std::vector<double> d = test_d(n);
        const std::vector<Complex> z = test_z(n);
        std::vector<ArrayValue> inputs = complex_problem(d, z, form.scalar);
        std::vector<ArrayValue> real_inputs =
            sorvenat::testing::column_inputs(d, moduli(z), form.scalar);
        // The option goes to both calls, because the two accuracy paths need not give the same
        // bits.
        if (accurate) {
          inputs.push_back(char_row("accurate"));
          real_inputs.push_back(char_row("accurate"));
        }
        const CallResult r = call_form(form, 2, inputs);
        ASSERT_FALSE(r.raised) << r.error_text();
        const std::size_t m = n + (form.arrowhead ? 1 : 0);
        ASSERT_EQ(r.outputs[0]->real.size(), m);
        EXPECT_FALSE(r.outputs[0]->is_complex);
        ASSERT_TRUE(r.outputs[1]->is_complex);
        // The eigenvalues of the real problem with weights |z|, bit for bit.
        const CallResult real = call_form(form, 1, real_inputs);
        ASSERT_FALSE(real.raised) << real.error_text();
        // The real call requests lambda alone and the complex one lambda and Q, so the bits may
        // depend neither on the phases nor on whether vectors are wanted.
        EXPECT_EQ(bits(r.outputs[0]->real), bits(real.outputs[0]->real));
        const Direct direct =
            solve_directly(form, d, z, accurate ? EigAccuracy::kRelative : EigAccuracy::kNormwise);
        EXPECT_EQ(bits(r.outputs[1]->real), bits(parts(direct.q, false)));
        EXPECT_EQ(bits(r.outputs[1]->imag), bits(parts(direct.q, true)));
        // The matrix is built from the complex z, not from its moduli, so Q is right only if the
        // phases were put back into the vectors.
        const std::vector<Complex> a = form.arrowhead ? arrowhead_matrix(d, z, form.scalar)
                                                      : rank_one_matrix(d, z, form.scalar);
        const double norm_a =
            form.arrowhead ? arrow_norm(d, z, form.scalar) : rank_one_norm(d, z, form.scalar);
        expect_decomposition(a, norm_a, r.outputs[0]->real, complex_elements(*r.outputs[1]));
      }
    }
  }
}

// One output: the real lambda alone is made, and it is the two-output call's.
TEST(ComplexCalls, OneOutputMakesOnlyLambda) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const std::vector<double> d = test_d(9);
    const std::vector<Complex> z = test_z(9);
    const CallResult one = call_form(form, 1, complex_problem(d, z, form.scalar));
    const CallResult two = call_form(form, 2, complex_problem(d, z, form.scalar));
    ASSERT_FALSE(one.raised || two.raised) << one.error_text() << two.error_text();
    // Nine poles give order 10 for the arrowhead and 9 for the rank-one form.
    const auto m = static_cast<std::int32_t>(9 + (form.arrowhead ? 1 : 0));
    EXPECT_EQ(one.created_shapes, (Shapes{{m, 1}}));
    EXPECT_FALSE(one.outputs[0]->is_complex);
    EXPECT_EQ(bits(one.outputs[0]->real), bits(two.outputs[0]->real));
  }
}

// Complex pages: each page the bits of its single call.
TEST(ComplexCalls, PagesAreTheirSingleCalls) {
  const int n = 6, p = 3;
  // Eighteen values from a cycle of five, cut into pages of six: the pages start at positions 0, 1
  // and 2 of the cycle, so no two hold the same problem.
  const std::vector<double> d = test_d(n * p);
  const std::vector<Complex> z = test_z(n * p);
  ArrayValue z_pages = complex_column(z);
  // Only the shape changes, from 18-by-1 to 6-by-3. Storage is by columns, so each column is
  // already one page of z.
  z_pages.rows = n;
  z_pages.cols = p;
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const CallResult r = call_form(
        form, 2, {ArrayValue::matrix(n, p, d), z_pages, ArrayValue::row({form.scalar, 1.0, -1.0})});
    ASSERT_FALSE(r.raised) << r.error_text();
    const int m = n + (form.arrowhead ? 1 : 0);
    for (int k = 0; k < p; ++k) {
      const std::vector<double> dk(d.begin() + k * n, d.begin() + (k + 1) * n);
      const std::vector<Complex> zk(z.begin() + k * n, z.begin() + (k + 1) * n);
      // Repeats the row of scalars passed above, one for each page. For the rank-one form this
      // puts both signs of rho into a single call.
      const double scalar = k == 0 ? form.scalar : k == 1 ? 1.0 : -1.0;
      const CallResult single = call_form(form, 2, complex_problem(dk, zk, scalar));
      ASSERT_FALSE(single.raised) << single.error_text();
      const auto lambda_at = r.outputs[0]->real.begin() + k * m;
      EXPECT_EQ(bits(std::vector<double>(lambda_at, lambda_at + m)), bits(single.outputs[0]->real));
      for (const bool imaginary : {false, true}) {
        const std::vector<double>& all = imaginary ? r.outputs[1]->imag : r.outputs[1]->real;
        // A page of Q holds m * m elements in each part: 49 for the arrowhead, whose last page
        // starts at 98, and 36 for the rank-one form, whose last page starts at 72.
        const auto q_at = all.begin() + k * m * m;
        EXPECT_EQ(bits(std::vector<double>(q_at, q_at + m * m)),
                  bits(imaginary ? single.outputs[1]->imag : single.outputs[1]->real));
      }
    }
  }
}

// A complex Q the host cannot make is reported under its name.
TEST(ComplexCalls, CreationFailuresAreReported) {
  // Four poles, so the texts expected below name order 5 for the arrowhead and order 4 for the
  // rank-one form.
  const std::vector<ArrayValue> inputs = complex_problem(test_d(4), test_z(4), 1.0);
  sorvenat::testing::expect_creation_failures_reported(
      SORVENAT_ARROW_MODULE_PATH, 2, inputs,
      {{1, "output lambda (5-by-1"}, {2, "eigenvector array Q (5-by-5"}});
  sorvenat::testing::expect_creation_failures_reported(
      SORVENAT_EIG_MODULE_PATH, 2, inputs,
      {{1, "output lambda (4-by-1"}, {2, "eigenvector array Q (4-by-4"}});
}

}  // namespace
}  // namespace sorvenat::test
