// The arrowhead and Hermitian functions of sorvenat.h and sorvenat.hpp: the
// C++ calls are the C functions' bits, C99 double _Complex arrays are the
// interleaved layout, and bad arguments get their codes with lambda NaN.
#include <sorvenat/sorvenat.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/capi/capi_fixture.h"
#include "tests/capi/complex_from_c.h"

namespace sorvenat::test {
namespace {

// With kAlpha these give an arrowhead matrix of order 4: diag(kD) bordered by kZ, with kAlpha in
// the corner. The zero weight sets the third pole apart, and the other three eigenvalues lie below
// 3, so in ascending order 3.0 comes last, at lambda[3].
const std::vector<double> kD = {2.0, 1.0, 3.0};
const std::vector<double> kZ = {0.5, -1.0, 0.0};
constexpr double kAlpha = 0.25;

TEST(ArrowApi, CppCallsAreTheCFunctions) {
  for (const Accuracy accuracy : {Accuracy::kNormwise, Accuracy::kRelative}) {
    // Three poles and the corner make order 4, so Q takes 4 * 4 = 16 doubles and the leading
    // dimension passed below is 4, not 3.
    std::vector<double> lambda(4), q(16);
    const auto f = accuracy == Accuracy::kRelative ? sorvenat_arrow_accurate : sorvenat_arrow;
    ASSERT_EQ(f(3, kD.data(), kZ.data(), kAlpha, lambda.data(), q.data(), 4), SORVENAT_OK);
    const Eigenpairs e = arrow(kD, kZ, kAlpha, accuracy);
    EXPECT_EQ(e.n, 4);
    EXPECT_EQ(e.lambda, lambda);
    EXPECT_EQ(e.q, q);
    EXPECT_EQ(arrow_values(kD, kZ, kAlpha, accuracy), lambda);
    // z_3 = 0: d_3 = 3 is an eigenvalue, with the unit vector of its row.
    EXPECT_EQ(lambda[3], 3.0);
    // An eigenvector's sign is free, so only the modulus is checked. Index 2 is the row of d_3.
    EXPECT_EQ(std::fabs(e.column(3)[2]), 1.0);
  }
}

// A diagonal matrix of the phases z_k / |z_k| turns the Hermitian matrix into the real one with
// weights |z_k|. Eigenvalues are therefore compared exactly, and eigenvectors by the moduli of
// their entries.
TEST(ArrowApi, HermitianIsTheRealProblemWithPhases) {
  const std::vector<std::complex<double>> zc = {{0.3, 0.4}, {0.0, -1.0}, {0.0, 0.0}};
  // The moduli of zc entry by entry: |0.3 + 0.4i| = 0.5, |-i| = 1, and 0. A change to zc needs the
  // matching change here.
  const std::vector<double> moduli = {0.5, 1.0, 0.0};
  for (const Accuracy accuracy : {Accuracy::kNormwise, Accuracy::kRelative}) {
    const ComplexEigenpairs h = arrow(kD, zc, kAlpha, accuracy);
    const Eigenpairs r = arrow(kD, moduli, kAlpha, accuracy);
    EXPECT_EQ(h.lambda, r.lambda);
    for (std::size_t k = 0; k < h.q.size(); ++k) {
      // Putting the phases back rounds once more, and so does std::abs, hence a tolerance here
      // where the eigenvalues are held to equality.
      EXPECT_NEAR(std::abs(h.q[k]), std::fabs(r.q[k]), 1e-15);
    }
    EXPECT_EQ(arrow_values(kD, zc, kAlpha, accuracy), r.lambda);
    // The rank-one form has order 3 and takes rho = -2 where arrow takes the corner value. Its
    // eigenvalues must also depend on zc through the moduli alone.
    const ComplexEigenpairs g = eig(kD, zc, -2.0, accuracy);
    EXPECT_EQ(g.lambda, eig_values(kD, moduli, -2.0, accuracy));
    EXPECT_EQ(eig_values(kD, zc, -2.0, accuracy), g.lambda);
  }
}

TEST(ArrowApi, DoubleComplexArraysFromC) {
  // Order 4 again, with two doubles for each complex entry of Q: 2 * 16 = 32.
  std::vector<double> lambda(4), q(32);
  ASSERT_EQ(sorvenat_complex_from_c(lambda.data(), q.data()), SORVENAT_OK);
  // This problem has to stay the same as the one solved inside sorvenat_complex_from_c, since the
  // results are compared with no tolerance.
  const std::vector<std::complex<double>> zc = {{1.0, 1.0}, {0.0, -2.0}, {0.5, 0.0}};
  const ComplexEigenpairs h = arrow(std::vector<double>{1.0, 2.0, 3.0}, zc, 0.25);
  EXPECT_EQ(h.lambda, lambda);
  for (std::size_t k = 0; k < h.q.size(); ++k) {
    // Entry k of the complex array occupies doubles 2k (real part) and 2k + 1 (imaginary part) of
    // the C array.
    EXPECT_EQ(h.q[k].real(), q[2 * k]);
    EXPECT_EQ(h.q[k].imag(), q[2 * k + 1]);
  }
}

// With no poles the matrix is the 1-by-1 corner, so lambda is alpha and Q is 1. Null d and z are
// accepted at n = 0, but the leading dimension is still 1.
TEST(ArrowApi, OrderZeroIsAlpha) {
  double lambda = 0.0, q = 0.0;
  ASSERT_EQ(sorvenat_arrow(0, nullptr, nullptr, -7.5, &lambda, &q, 1), SORVENAT_OK);
  EXPECT_EQ(lambda, -7.5);
  EXPECT_EQ(q, 1.0);
  // The imaginary part starts at 5.0, so the zero expected below has to be written by the call.
  double qc[2] = {0.0, 5.0};
  ASSERT_EQ(sorvenat_arrow_complex(0, nullptr, nullptr, 2.0, &lambda, qc, 1), SORVENAT_OK);
  EXPECT_EQ(qc[0], 1.0);
  EXPECT_EQ(qc[1], 0.0);
}

TEST(ArrowApi, BadArgumentsGetTheirCodes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double d[2] = {1.0, 2.0};
  const double z[2] = {1.0, 1.0};
  // The NaN is the imaginary part of the second weight, so a check of real parts alone would miss
  // it.
  const double zc_bad[4] = {1.0, 0.0, 1.0, nan};
  // Both parts of the first weight are finite, but its modulus is about 2.4e308, above the largest
  // double (about 1.8e308). The expected code is therefore the overflow one and not
  // SORVENAT_NOT_FINITE.
  const double zc_huge[4] = {1.7e308, 1.7e308, 1.0, 0.0};
  struct Case {
    int expected;
    int code;
  };
  // Sized for the largest call below: two poles give order 3, and a complex Q of that order takes
  // 2 * 9 = 18 doubles.
  std::vector<double> lambda(3), q(18);
  const auto run = [&](auto call) {
    std::fill(lambda.begin(), lambda.end(), 0.0);
    return call();
  };
  // The calls run while this array is being built, in the order listed. The loop after it only
  // compares the stored codes.
  const Case cases[] = {
      {SORVENAT_INVALID_ARGUMENT,
       run([&] { return sorvenat_arrow(-1, d, z, 0.0, lambda.data(), q.data(), 3); })},
      {SORVENAT_INVALID_ARGUMENT,
       run([&] { return sorvenat_arrow(2, d, z, 0.0, lambda.data(), q.data(), 2); })},
      {SORVENAT_INVALID_ARGUMENT,
       run([&] { return sorvenat_arrow(2, d, z, 0.0, nullptr, nullptr, 3); })},
      {SORVENAT_INPUT_UNREADABLE,
       run([&] { return sorvenat_arrow(2, nullptr, z, 0.0, lambda.data(), q.data(), 3); })},
      {SORVENAT_NOT_FINITE,
       run([&] { return sorvenat_arrow(2, d, z, inf, lambda.data(), q.data(), 3); })},
      {SORVENAT_NOT_FINITE,
       run([&] { return sorvenat_arrow_complex(2, d, zc_bad, 0.0, lambda.data(), q.data(), 3); })},
      {SORVENAT_NOT_FINITE, run([&] {
         // The rank-one functions have order n = 2, so a leading dimension of 2 fits here, while
         // sorvenat_arrow with the same n needs 3.
         return sorvenat_eig_complex_accurate(2, d, zc_bad, 1.0, lambda.data(), nullptr, 2);
       })},
      {SORVENAT_RANK_ONE_OVERFLOW,
       run([&] { return sorvenat_eig_complex(2, d, zc_huge, 1.0, lambda.data(), q.data(), 2); })},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(cases[k].code, cases[k].expected) << "case " << k;
    EXPECT_STREQ(sorvenat_error_id(cases[k].code), sorvenat_error_id(cases[k].expected));
  }
  // A failed call's lambda is NaN throughout.
  EXPECT_EQ(sorvenat_arrow(2, d, z, nan, lambda.data(), nullptr, 1), SORVENAT_NOT_FINITE);
  for (const double x : lambda) EXPECT_TRUE(std::isnan(x));
  // One pole against two weights: the C++ call sees both lengths, a mismatch the C function's
  // single n cannot express.
  EXPECT_THROW(arrow(std::vector<double>{1.0}, std::vector<double>{1.0, 2.0}, 0.0), Error);
}

// The _with forms: the bits of the plain call (options NULL) for 1 and 4
// threads, at an order whose default plan uses several; a negative count is
// refused with its message, lambda NaN.
TEST(ArrowApi, ThreadsPerCallKeepTheBits) {
  const std::ptrdiff_t n = 600;
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  // The complex forms read all 2n doubles as n interleaved weights; the real forms read just the
  // first n as theirs.
  std::vector<double> d(n), z(2 * n);
  for (double& x : d) x = unit(rng);
  for (double& x : z) x = unit(rng);
  using WithOptions = int (*)(const sorvenat_options*, std::ptrdiff_t, const double*, const double*,
                              double, double*, double*, std::ptrdiff_t);
  struct Form {
    WithOptions f;
    // Order of the result, also used as the leading dimension: n + 1 for the arrowhead forms, n
    // for the rank-one forms.
    std::ptrdiff_t order;
    std::size_t doubles_per_entry;  // 2 for a complex Q
  };
  const Form forms[] = {
      {sorvenat_arrow_with, n + 1, 1},         {sorvenat_arrow_accurate_with, n + 1, 1},
      {sorvenat_eig_complex_with, n, 2},       {sorvenat_eig_complex_accurate_with, n, 2},
      {sorvenat_arrow_complex_with, n + 1, 2}, {sorvenat_arrow_complex_accurate_with, n + 1, 2},
  };
  for (std::size_t k = 0; k < std::size(forms); ++k) {
    const Form& form = forms[k];
    const auto order = static_cast<std::size_t>(form.order);
    const auto run = [&](const sorvenat_options* options, std::vector<double>& lambda,
                         std::vector<double>& q) {
      // Both arrays are reset before the call, so values left by an earlier run cannot pass for
      // this one's. For a complex arrowhead form Q holds 601 * 601 * 2 = 722402 doubles.
      lambda.assign(order, 0.0);
      q.assign(order * order * form.doubles_per_entry, 0.0);
      // The value 0.375 is the corner entry for the arrowhead forms and rho for the rank-one
      // forms.
      return form.f(options, n, d.data(), z.data(), 0.375, lambda.data(), q.data(), form.order);
    };
    std::vector<double> plain_lambda, plain_q, lambda, q;
    ASSERT_EQ(run(nullptr, plain_lambda, plain_q), SORVENAT_OK) << "form " << k;
    for (const int threads : {1, 4}) {
      sorvenat_options options = SORVENAT_OPTIONS_DEFAULT;
      options.threads = threads;
      ASSERT_EQ(run(&options, lambda, q), SORVENAT_OK) << "form " << k;
      EXPECT_EQ(bits(lambda), bits(plain_lambda)) << "form " << k << ", " << threads;
      EXPECT_EQ(bits(q), bits(plain_q)) << "form " << k << ", " << threads;
    }
    sorvenat_options negative = SORVENAT_OPTIONS_DEFAULT;
    negative.threads = -1;
    EXPECT_EQ(run(&negative, lambda, q), SORVENAT_INVALID_ARGUMENT) << "form " << k;
    EXPECT_NE(std::string(sorvenat_error_message()).find("options->threads is -1"),
              std::string::npos)
        << sorvenat_error_message();
    EXPECT_TRUE(std::isnan(lambda[0]) && std::isnan(lambda[order - 1])) << "form " << k;
  }
  // The C++ calls take Options to the same functions.
  const std::vector<double> zr(z.begin(), z.begin() + n);
  std::vector<double> lambda(n + 1), q((n + 1) * (n + 1));
  ASSERT_EQ(sorvenat_arrow(n, d.data(), zr.data(), 0.375, lambda.data(), q.data(), n + 1),
            SORVENAT_OK);
  const Eigenpairs e = arrow(d, zr, 0.375, Accuracy::kNormwise, Options{.threads = 4});
  EXPECT_EQ(bits(e.lambda), bits(lambda));
  EXPECT_EQ(bits(e.q), bits(q));
  // Three weights to match kD, which leaves the thread count as the one bad argument.
  const std::vector<std::complex<double>> zc(3, {0.5, -0.5});
  try {
    (void)arrow_values(kD, zc, kAlpha, Accuracy::kRelative, Options{.threads = -2});
    ADD_FAILURE() << "a negative thread count was taken";
  } catch (const Error& error) {
    EXPECT_STREQ(error.identifier(), "sorvenat:invalidArgument");
    EXPECT_NE(error.message().find("options->threads is -2"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace sorvenat::test
