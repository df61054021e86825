// The residual check of the eigenvectors, whole (after the assembly) and
// column by column (on the assembly's threads): both pass the computed
// eigenvectors and both fail a column that is not an eigenvector to working
// accuracy, one that is zero, and one with a NaN or an infinity.
#include "guard/residual_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tools/batch/reference_routines.h"

namespace sorvenat::guard {
namespace {

struct Solved {
  std::vector<double> d, z, lambda, q;
  double rho = 0.75;
};

// Poles 0, 1.5, 3, ... and weights of unit norm, with vectors.
Solved solved(index_t n) {
  Solved s;
  for (index_t i = 0; i < n; ++i) {
    s.d.push_back(1.5 * i);
    s.z.push_back((1.0 + 0.01 * (i % 7)) / std::sqrt(1.1 * n));
  }
  std::vector<double> z = s.z;
  std::vector<double> work(static_cast<std::size_t>(n * n));
  s.lambda.assign(static_cast<std::size_t>(n), 0.0);
  s.q.assign(static_cast<std::size_t>(n * n), 0.0);
  const index_t flag = 1;
  reference::eigen_update(CallContext{}, &flag, &n, s.lambda.data(), work.data(), &n, &s.rho,
                          s.d.data(), z.data(), s.q.data(), &n);
  return s;
}

bool whole_check(index_t n, Solved& s) {
  return residuals_within_bound(1, n, s.d.data(), s.z.data(), s.rho, s.lambda.data(), s.q.data());
}

bool column_check(index_t n, Solved& s) {
  ResidualColumns check(n, s.d.data(), s.z.data(), s.rho, s.lambda.data());
  for (index_t j = 0; j < n; ++j) check.column(j, s.q.data() + j * n);
  return check.sound();
}

TEST(ResidualCheck, WholeAndByColumnAgree) {
  const index_t n = 150;
  const Solved good = solved(n);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Fault {
    const char* what;
    index_t row, column;
    double value;  // -1 marks a relative error of 1e-6 in the entry
  };
  const Fault faults[] = {{"none", -1, 0, 0.0},
                          {"entry off by 1e-6", 40, 17, -1.0},
                          {"NaN entry", 3, 90, nan},
                          {"infinite entry", 149, 0, inf},
                          {"zero column", -2, 64, 0.0}};
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    Solved s = good;
    double* column = s.q.data() + f.column * n;
    if (f.row >= 0) column[f.row] = f.value < 0.0 ? column[f.row] * (1.0 + 1e-6) : f.value;
    if (f.row == -2) {
      for (index_t i = 0; i < n; ++i) column[i] = 0.0;
    }
    const bool sound = f.row == -1;
    Solved t = s;
    EXPECT_EQ(whole_check(n, s), sound);
    EXPECT_EQ(column_check(n, t), sound);
  }
}

}  // namespace
}  // namespace sorvenat::guard
