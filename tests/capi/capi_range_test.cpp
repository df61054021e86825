// Matrices whose entries and eigenvalues are doubles, at the ends of the
// range, answered by every C function that takes them: rho ||z||^2 a double
// where ||z|| is not, rho = 0 with huge z, and matrices in the subnormals
// (the rank-one term underflowing beside diag(d)). Each eigenvalue within
// 16 eps ||A|| + 2^-1074 of the expected one (eps = 2^-53), with and
// without vectors.
#include <gtest/gtest.h>
#include <sorvenat/sorvenat.h>

#include <cmath>
#include <vector>

namespace {

using Function = int (*)(ptrdiff_t, const double*, const double*, double, double*, double*,
                         ptrdiff_t);

struct Row {
  const char* name;
  std::vector<double> d, z;
  double rho;
  std::vector<double> lambda;  // expected, ascending
  bool exact;                  // sorvenat_exact takes the data (ascending d, rho > 0)
};

void expect_close(const Row& row, const std::vector<double>& lambda, const char* function) {
  double norm_a = 0;
  for (const double x : row.lambda) norm_a = std::fmax(norm_a, std::fabs(x));
  for (std::size_t i = 0; i < lambda.size(); ++i) {
    EXPECT_LE(std::fabs(lambda[i] - row.lambda[i]), 16 * 0x1p-53 * norm_a + 0x1p-1074)
        << row.name << ", " << function << ", " << i;
  }
}

TEST(CApiRange, EveryMatrixOfDoublesIsAnswered) {
  const double big = 1.797e308;
  const Row rows[] = {
      {"||z|| overflows, rho ||z||^2 = 2.2e293",
       {0, 1},
       {1.5e308, 1.5e308},
       5e-324,
       {0.5, 2 * 5e-324 * 1.5e308 * 1.5e308},
       true},
      {"rho = 0, z = 1.797e308", {1, -0.0, -1e300}, {big, big, big}, 0.0, {-1e300, -0.0, 1}, false},
      {"d = k*1e-310, z = 1e-310",
       {1e-310, 2e-310, 3e-310},
       {1e-310, 1e-310, 1e-310},
       0.5,
       {1e-310, 2e-310, 3e-310},
       true},
      {"d = k*2.2e-308, z = 1e-310",
       {2.2e-308, 4.4e-308, 6.6e-308},
       {1e-310, 1e-310, 1e-310},
       1,
       {2.2e-308, 4.4e-308, 6.6e-308},
       true},
      {"subnormal d, z = 1e-200",
       {1e-320, 2e-320, 3e-320},
       {1e-200, 1e-200, 1e-200},
       1,
       {1e-320, 2e-320, 3e-320},
       true},
      {"d = [0; 5e-324]", {0, 5e-324}, {1e-160, 1e-160}, 1e-308, {0, 5e-324}, true},
  };
  const struct {
    const char* name;
    Function function;
    bool exact;
  } functions[] = {{"sorvenat_exact", sorvenat_exact, true},
                   {"sorvenat_eig", sorvenat_eig, false},
                   {"sorvenat_eig_accurate", sorvenat_eig_accurate, false}};
  for (const Row& row : rows) {
    const auto n = static_cast<ptrdiff_t>(row.d.size());
    for (const auto& f : functions) {
      if (f.exact && !row.exact) continue;
      for (const bool vectors : {false, true}) {
        std::vector<double> lambda(row.d.size()), q(row.d.size() * row.d.size());
        ASSERT_EQ(f.function(n, row.d.data(), row.z.data(), row.rho, lambda.data(),
                             vectors ? q.data() : nullptr, n),
                  SORVENAT_OK)
            << row.name << ", " << f.name << (vectors ? ", with vectors" : "");
        expect_close(row, lambda, f.name);
      }
    }
    // The same matrix as an update of diag(d) (U0 = I, V = z).
    std::vector<double> u0(row.d.size() * row.d.size(), 0.0);
    for (ptrdiff_t j = 0; j < n; ++j) u0[j * n + j] = 1.0;
    std::vector<double> lambda(row.d.size()), q(u0.size());
    ASSERT_EQ(sorvenat_update(n, 1, row.d.data(), u0.data(), n, row.z.data(), n, &row.rho,
                              lambda.data(), q.data(), n),
              SORVENAT_OK)
        << row.name << ", sorvenat_update";
    expect_close(row, lambda, "sorvenat_update");
  }
}

}  // namespace
