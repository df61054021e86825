// Every C function with its outputs over its inputs: lambda over d (or
// lambda0), Q over d and z (or U0), in one buffer. Each must give the bits
// of the call on separate arrays.
#include <gtest/gtest.h>
#include <sorvenat/sorvenat.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Function = int (*)(ptrdiff_t, const double*, const double*, double, double*, double*,
                         ptrdiff_t);

// Compares representations, not values: 0.0 and -0.0 differ here, though == would call them equal.
bool same_bits(const double* a, const double* b, std::size_t count) {
  return std::memcmp(a, b, count * sizeof(double)) == 0;
}

// Each function first runs on separate arrays; that lambda and q are the reference for the
// overlapping calls after it.
TEST(CApiAliasing, OutputsOverInputsGiveTheSeparateResults) {
  const int n = 7;
  std::vector<double> d(n), z(n);
  for (int j = 0; j < n; ++j) {
    // Ascending, as the functions want d: the sine term changes by less than 0.1 from one j to the
    // next, so each step is above 0.4.
    d[j] = 0.5 * j + 0.1 * std::sin(j);
    z[j] = 0.3 + 0.1 * std::cos(2.0 * j);
  }
  const struct {
    const char* name;
    Function function;
  } functions[] = {{"sorvenat_exact", sorvenat_exact},
                   {"sorvenat_eig", sorvenat_eig},
                   {"sorvenat_eig_accurate", sorvenat_eig_accurate}};
  for (const auto& f : functions) {
    std::vector<double> lambda(n), q(n * n);
    // An ASSERT ends the whole test, as nothing can be compared without the reference; the EXPECTs
    // below let the remaining cases run.
    ASSERT_EQ(f.function(n, d.data(), z.data(), 0.75, lambda.data(), q.data(), n), SORVENAT_OK);

    // lambda over d, without and with vectors.
    for (const bool vectors : {false, true}) {
      // A fresh copy of d for each pass, because the call replaces it by lambda. The pass without
      // vectors is held to the same reference, so leaving Q out must not change a bit of lambda
      // either.
      std::vector<double> buffer(d), q_apart(n * n);
      ASSERT_EQ(f.function(n, buffer.data(), z.data(), 0.75, buffer.data(),
                           vectors ? q_apart.data() : nullptr, n),
                SORVENAT_OK)
          << f.name;
      EXPECT_TRUE(same_bits(buffer.data(), lambda.data(), n)) << f.name << ": lambda over d";
      if (vectors) {
        EXPECT_TRUE(same_bits(q_apart.data(), q.data(), n * n)) << f.name;
      }
    }
    // Q over d and z: one buffer of n^2 holds d, then z, and receives Q.
    std::vector<double> buffer(n * n);
    // With n = 7, d fills entries 0 to 6 and z entries 7 to 13, which are the first two columns of
    // Q. A column of Q stored before d and z were last read would change the result.
    std::memcpy(buffer.data(), d.data(), n * sizeof(double));
    std::memcpy(buffer.data() + n, z.data(), n * sizeof(double));
    // lambda stays apart here, so that a difference comes from Q's overlap alone.
    std::vector<double> lambda_apart(n);
    ASSERT_EQ(f.function(n, buffer.data(), buffer.data() + n, 0.75, lambda_apart.data(),
                         buffer.data(), n),
              SORVENAT_OK)
        << f.name;
    EXPECT_TRUE(same_bits(lambda_apart.data(), lambda.data(), n)) << f.name << ": Q over d, z";
    EXPECT_TRUE(same_bits(buffer.data(), q.data(), n * n)) << f.name << ": Q over d, z";
  }
}

// The arrowhead (order n + 1) and the Hermitian forms (z and Q complex,
// interleaved): lambda over d, and Q over d and z.
TEST(CApiAliasing, ArrowheadAndComplexFormsGiveTheSeparateResults) {
  const int n = 6;
  // Room for n complex elements; the real forms are given the same array and take its first n
  // doubles as they stand.
  std::vector<double> d(n), z(2 * n);
  for (int j = 0; j < n; ++j) {
    d[j] = 0.5 * j + 0.1 * std::sin(j);
    z[2 * j] = 0.3 + 0.1 * std::cos(2.0 * j);
    z[2 * j + 1] = 0.2 * std::sin(3.0 * j);
  }
  const struct {
    const char* name;
    Function function;
    int order;    // of the matrix
    int doubles;  // per element of z and Q
  } functions[] = {{"sorvenat_arrow", sorvenat_arrow, n + 1, 1},
                   {"sorvenat_arrow_accurate", sorvenat_arrow_accurate, n + 1, 1},
                   {"sorvenat_eig_complex", sorvenat_eig_complex, n, 2},
                   {"sorvenat_arrow_complex", sorvenat_arrow_complex, n + 1, 2}};
  for (const auto& f : functions) {
    const int m = f.order;
    // In doubles: 49 for sorvenat_arrow (order 7), 72 for sorvenat_eig_complex (order 6), 98 for
    // sorvenat_arrow_complex. The leading dimension passed is m in each case, counted in elements.
    const std::size_t q_size = static_cast<std::size_t>(f.doubles) * m * m;
    std::vector<double> lambda(m), q(q_size);
    ASSERT_EQ(f.function(n, d.data(), z.data(), 0.75, lambda.data(), q.data(), m), SORVENAT_OK)
        << f.name;

    // Sized for lambda, not d: an arrowhead returns n + 1 values, so the last entry is output
    // only.
    std::vector<double> buffer(m), q_apart(q_size);
    std::memcpy(buffer.data(), d.data(), n * sizeof(double));
    ASSERT_EQ(f.function(n, buffer.data(), z.data(), 0.75, buffer.data(), q_apart.data(), m),
              SORVENAT_OK)
        << f.name;
    EXPECT_TRUE(same_bits(buffer.data(), lambda.data(), m)) << f.name << ": lambda over d";
    EXPECT_TRUE(same_bits(q_apart.data(), q.data(), q_size)) << f.name << ": lambda over d";

    std::vector<double> shared(q_size);
    std::memcpy(shared.data(), d.data(), n * sizeof(double));
    // z follows d directly and takes 6 or 12 doubles, so the inputs end at entry 12 or 18, well
    // inside the smallest Q of 49.
    std::memcpy(shared.data() + n, z.data(), f.doubles * n * sizeof(double));
    std::vector<double> lambda_apart(m);
    ASSERT_EQ(f.function(n, shared.data(), shared.data() + n, 0.75, lambda_apart.data(),
                         shared.data(), m),
              SORVENAT_OK)
        << f.name;
    EXPECT_TRUE(same_bits(lambda_apart.data(), lambda.data(), m)) << f.name << ": Q over d, z";
    EXPECT_TRUE(same_bits(shared.data(), q.data(), q_size)) << f.name << ": Q over d, z";
  }
}

TEST(CApiAliasing, UpdateWithLambdaOverLambda0AndQOverU0) {
  const int n = 5;
  // A rank-one update (k = 1), so v is a single column and rho has one entry.
  std::vector<double> lambda0(n), u0(n * n, 0.0), v(n), rho = {0.5};
  for (int j = 0; j < n; ++j) {
    lambda0[j] = 1.0 + j;
    // U0 is the identity, so the matrix being updated is diag(1, 2, 3, 4, 5).
    u0[j * n + j] = 1.0;
    v[j] = 0.2 + 0.1 * j;
  }
  std::vector<double> lambda(n), q(n * n);
  ASSERT_EQ(sorvenat_update(n, 1, lambda0.data(), u0.data(), n, v.data(), n, rho.data(),
                            lambda.data(), q.data(), n),
            SORVENAT_OK);
  // Copies, since the call overwrites them. Both overlaps are made in one call, while v and rho
  // stay in arrays of their own.
  std::vector<double> lambda_buffer(lambda0), q_buffer(u0);
  ASSERT_EQ(sorvenat_update(n, 1, lambda_buffer.data(), q_buffer.data(), n, v.data(), n, rho.data(),
                            lambda_buffer.data(), q_buffer.data(), n),
            SORVENAT_OK);
  EXPECT_TRUE(same_bits(lambda_buffer.data(), lambda.data(), n));
  EXPECT_TRUE(same_bits(q_buffer.data(), q.data(), n * n));
}

}  // namespace
