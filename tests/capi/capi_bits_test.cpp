// The C functions give the bits of the MATLAB functions: the committed
// reference lines, and the module files called on the same data (data of
// extreme scale included, where the guarded computation rewrites the
// problem), with and without Q and for Q inside a larger array.
#include <sorvenat/sorvenat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "tests/capi/capi_fixture.h"

namespace sorvenat::test {
namespace {

using CFunction = int (*)(std::ptrdiff_t, const double*, const double*, double, double*, double*,
                          std::ptrdiff_t);

// The result of one call: q holds Q by columns, and stays empty when only eigenvalues were asked
// for.
struct Solution {
  int code = -1;
  std::vector<double> lambda, q;
};

// One C call; Q (n-by-n, ld n) when vectors.
Solution solve(CFunction f, const std::vector<double>& d, const std::vector<double>& z, double rho,
               bool vectors) {
  const auto n = static_cast<std::ptrdiff_t>(d.size());
  Solution s;
  s.lambda.assign(d.size(), 0.0);
  if (vectors) s.q.assign(d.size() * d.size(), 0.0);
  // A null q asks for eigenvalues alone. At order 0 the leading dimension is passed as 1, since n
  // itself would be 0.
  s.code =
      f(n, d.data(), z.data(), rho, s.lambda.data(), vectors ? s.q.data() : nullptr, n > 1 ? n : 1);
  return s;
}

TEST(CApiBits, ExactGivesTheReferenceVectors) {
  const auto cases = reference_cases(SORVENAT_VECTORS_DIR "/eigen_update.txt");
  // A reference file that is absent or cut short would leave the loop with little or nothing to
  // compare, and the test would pass; the lower bound on the count prevents that.
  ASSERT_GT(cases.size(), 100u);
  for (const ReferenceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "W = " << c.flag << ", n = " << c.n);
    // In this file the flag is 1 for cases that carry Q. The batch files below store the number of
    // outputs instead, so their test is flag >= 2.
    const bool vectors = c.flag == 1;
    const Solution s = solve(sorvenat_exact, c.d, c.z, c.rho, vectors);
    ASSERT_EQ(s.code, SORVENAT_OK);
    EXPECT_EQ(bits(s.lambda), bits(c.lambda));
    if (vectors) {
      EXPECT_EQ(bits(s.q), bits(c.q));
    }
  }
}

TEST(CApiBits, EigGivesTheModulesCommittedBits) {
  const auto cases = reference_cases(SORVENAT_DATA_DIR "/eig_batch.txt");
  ASSERT_GT(cases.size(), 10u);
  for (const ReferenceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "nlhs = " << c.flag << ", n = " << c.n);
    // The flag is the output count of the recorded call: with one output only the eigenvalues are
    // there to compare, from two on Q is as well.
    const bool vectors = c.flag >= 2;
    const Solution s = solve(sorvenat_eig, c.d, c.z, c.rho, vectors);
    ASSERT_EQ(s.code, SORVENAT_OK);
    EXPECT_EQ(bits(s.lambda), bits(c.lambda));
    if (vectors) {
      EXPECT_EQ(bits(s.q), bits(c.q));
    }
  }
}

TEST(CApiBits, EigAccurateGivesTheModulesCommittedBits) {
  // The accurate function has reference lines of its own; those of sorvenat_eig are not used for
  // it.
  const auto cases = reference_cases(SORVENAT_DATA_DIR "/eig_batch_accurate.txt");
  ASSERT_GT(cases.size(), 10u);
  for (const ReferenceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "nlhs = " << c.flag << ", n = " << c.n);
    const bool vectors = c.flag >= 2;
    const Solution s = solve(sorvenat_eig_accurate, c.d, c.z, c.rho, vectors);
    ASSERT_EQ(s.code, SORVENAT_OK);
    EXPECT_EQ(bits(s.lambda), bits(c.lambda));
    if (vectors) {
      EXPECT_EQ(bits(s.q), bits(c.q));
    }
  }
}

// One rank-one problem diag(d) + rho z z'. It is filled by brace lists, so the order of the fields
// matters; name is printed in failure traces.
struct Problem {
  const char* name;
  std::vector<double> d, z;
  double rho;
};

std::vector<double> spread(int n, double first, double step) {
  std::vector<double> x(static_cast<std::size_t>(n));
  // Each entry is computed from its index and not by repeated addition, so rounding does not build
  // up. spread(40, -3.0, 0.125) runs from -3 to 1.875, and a negative step gives descending data.
  for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = first + step * i;
  return x;
}

// Weights lie between 0.1 and 1 before the division by sqrt(n), so the sum of their squares stays
// below 1 for every n. The distribution's values may differ between standard libraries, which does
// no harm here: both sides of each comparison get the same vector.
std::vector<double> seeded_weights(int n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> weight(0.1, 1.0);
  std::vector<double> z(static_cast<std::size_t>(n));
  for (double& w : z) w = weight(random) / std::sqrt(static_cast<double>(n));
  return z;
}

// Data the three-argument computation takes: ordinary, and of scales at
// which it rewrites the matrix (powers of four, z at unit length,
// negligible weights deflated).
std::vector<Problem> exact_problems() {
  // Every d here must be ascending, as sorvenat_exact refuses other orders, and each rho is
  // positive. In "sum of squares above 1" the weights give 1 + 4 + 1 + 9 + 0.25 + 4 = 19.25.
  return {
      {"order 1", {2.5}, {-0.75}, 3.0},
      {"order 2", {-1.0, 4.0}, {0.6, 0.8}, 0.5},
      {"ordinary, order 40", spread(40, -3.0, 0.125), seeded_weights(40, 7), 1.5},
      {"sum of squares above 1", spread(6, 0.0, 1.0), {1.0, 2.0, -1.0, 3.0, 0.5, 2.0}, 0.25},
      {"tiny matrix", spread(8, 1e-300, 1e-300), seeded_weights(8, 3), 1e-300},
      {"huge rho", spread(7, 0.0, 1.0), seeded_weights(7, 5), 1e250},
      {"negligible weight", spread(5, 0.0, 1.0), {0.5, 1e-200, 0.5, 0.5, 0.5}, 1.0},
  };
}

// Data only the general function takes, and some both do.
std::vector<Problem> eig_problems() {
  // The general function is run on the ascending problems too, so an entry added to
  // exact_problems() is also tested through sorvenat_eig and sorvenat_eig_accurate.
  std::vector<Problem> problems = exact_problems();
  problems.push_back({"unsorted, repeats, zero weights",
                      {3.0, 1.0, 1.0, 0.0, -2.0, 1.0},
                      {0.5, 0.0, 0.5, 0.5, -0.25, 0.75},
                      -1.0});
  // With rho = 0 the matrix is diag(d) itself, and as d is not sorted the eigenvalues are a
  // reordering of it: -1, 0.5, 2.
  problems.push_back({"rho zero", {2.0, -1.0, 0.5}, {1.0, 1.0, 1.0}, 0.0});
  problems.push_back({"order 0", {}, {}, 1.0});
  // Here d descends from 5 to -9.5, so unsorted input and a negative rho are met together.
  problems.push_back(
      {"negative rho, order 30", spread(30, 5.0, -0.5), seeded_weights(30, 11), -2.0});
  return problems;
}

using ModuleCall = CallResult (*)(int, const std::vector<double>&, const std::vector<double>&,
                                  double);

// Solves one problem through the module and through the C function, first for eigenvalues alone
// and then with Q. The two passes are kept apart because a function may compute its eigenvalues
// differently when no vectors are wanted.
void expect_module_bits(CFunction f, const Problem& p, ModuleCall call_module) {
  for (const int nlhs : {1, 2}) {
    SCOPED_TRACE(testing::Message() << p.name << ", nlhs = " << nlhs);
    const CallResult module = call_module(nlhs, p.d, p.z, p.rho);
    // A failed ASSERT returns from this helper only: the rest of this problem is skipped, and the
    // caller's loop goes on to the next one.
    ASSERT_FALSE(module.raised) << module.error_text();
    const Solution s = solve(f, p.d, p.z, p.rho, nlhs == 2);
    ASSERT_EQ(s.code, SORVENAT_OK);
    EXPECT_EQ(bits(s.lambda), bits(output(module, 0)));
    if (nlhs == 2) {
      EXPECT_EQ(bits(s.q), bits(output(module, 1)));
    }
  }
}

TEST(CApiBits, ExactGivesTheBitsOfTheModuleSorvenat) {
  for (const Problem& p : exact_problems()) expect_module_bits(sorvenat_exact, p, call_sorvenat);
}

TEST(CApiBits, EigGivesTheBitsOfTheModuleSorvenatEig) {
  for (const Problem& p : eig_problems()) expect_module_bits(sorvenat_eig, p, call_sorvenat_eig);
}

TEST(CApiBits, EigAccurateGivesTheBitsOfTheModuleWithTheOption) {
  for (const Problem& p : eig_problems()) {
    expect_module_bits(sorvenat_eig_accurate, p, call_sorvenat_eig_accurate);
  }
}

// Q inside a larger array (ldq = n + 3): the same bits as with ldq = n, and
// the rows past n of every column, and everything past the last column,
// left as they were.
TEST(CApiBits, LeadingDimensionAboveOrderWritesOnlyTheColumns) {
  // A value with an exact binary representation, so untouched entries can be compared with ==.
  constexpr double kSentinel = 12345.5;
  const std::pair<const char*, CFunction> functions[] = {
      {"exact", sorvenat_exact}, {"eig", sorvenat_eig}, {"eig_accurate", sorvenat_eig_accurate}};
  for (const auto& [name, f] : functions) {
    // All three functions run on the ascending problems, the only ones that sorvenat_exact accepts
    // as well.
    for (const Problem& p : exact_problems()) {
      SCOPED_TRACE(testing::Message() << p.name << ", " << name);
      const auto n = static_cast<std::ptrdiff_t>(p.d.size());
      const std::ptrdiff_t ldq = n + 3;
      std::vector<double> lambda(p.d.size());
      // Three spare rows below each column and five entries after the last one. For n = 2, ldq is
      // 5 and the array has 15 entries: the columns start at 0 and 5, and entries 2 to 4, 7 to 9
      // and 10 to 14 must keep the sentinel.
      std::vector<double> q(static_cast<std::size_t>(ldq * n + 5), kSentinel);
      ASSERT_EQ(f(n, p.d.data(), p.z.data(), p.rho, lambda.data(), q.data(), ldq), SORVENAT_OK);
      const Solution plain = solve(f, p.d, p.z, p.rho, true);
      EXPECT_EQ(bits(lambda), bits(plain.lambda));
      for (std::ptrdiff_t j = 0; j < n; ++j) {
        // Column j starts at j * ldq in the padded array but at j * n in the compact one.
        const auto column = q.begin() + j * ldq;
        EXPECT_EQ(bits(std::vector<double>(column, column + n)),
                  bits(std::vector<double>(plain.q.begin() + j * n, plain.q.begin() + (j + 1) * n)))
            << "column " << j;
        for (std::ptrdiff_t i = n; i < ldq; ++i) EXPECT_EQ(column[i], kSentinel);
      }
      for (std::size_t k = static_cast<std::size_t>(ldq * n); k < q.size(); ++k) {
        EXPECT_EQ(q[k], kSentinel);
      }
    }
  }
}

// q == NULL: eigenvalues only. sorvenat_eig gives the same bits as with
// vectors (the largest root is carried on in both); sorvenat_exact gives the
// one-output call's (checked against the module above).
TEST(CApiBits, EigValuesAloneAreTheBitsOfTheFullCall) {
  for (const CFunction f : {sorvenat_eig, sorvenat_eig_accurate}) {
    for (const Problem& p : eig_problems()) {
      SCOPED_TRACE(testing::Message() << p.name << (f == sorvenat_eig ? "" : ", accurate"));
      // The false flag makes solve pass a null q. The bits must not depend on whether the vectors
      // were requested.
      const Solution values = solve(f, p.d, p.z, p.rho, false);
      const Solution full = solve(f, p.d, p.z, p.rho, true);
      ASSERT_EQ(values.code, SORVENAT_OK);
      ASSERT_EQ(full.code, SORVENAT_OK);
      EXPECT_EQ(bits(values.lambda), bits(full.lambda));
    }
  }
}

// A thread count of the call's own (sorvenat_options) gives the bits of the
// default plan for every function, large enough orders to split the work;
// a negative count is refused before anything is read.
TEST(CApiBits, ThreadsPerCallKeepTheBits) {
  const std::ptrdiff_t n = 900;
  std::mt19937_64 rng(19);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  // U0 is made the identity below, so the update starts from diag(d) and its single term gives the
  // same matrix as the rank-one calls.
  std::vector<double> d(n), z(n), u0(static_cast<std::size_t>(n * n), 0.0);
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    d[i] = unit(rng);
    z[i] = unit(rng);
    u0[static_cast<std::size_t>(i * n + i)] = 1.0;
  }
  const double rho = 0.75;
  using WithOptions = int (*)(const sorvenat_options*, std::ptrdiff_t, const double*, const double*,
                              double, double*, double*, std::ptrdiff_t);
  const auto run = [&](WithOptions f, const sorvenat_options* options) {
    Solution s;
    s.lambda.assign(d.size(), 0.0);
    s.q.assign(d.size() * d.size(), 0.0);
    // The random d is unsorted, which the eig functions take but sorvenat_exact_with does not. It
    // gets this sorted copy, which lives until the call has returned.
    std::vector<double> ascending(d);
    std::sort(ascending.begin(), ascending.end());
    const double* data = f == sorvenat_exact_with ? ascending.data() : d.data();
    s.code = f(options, n, data, z.data(), rho, s.lambda.data(), s.q.data(), n);
    return s;
  };
  for (const WithOptions f : {sorvenat_eig_with, sorvenat_eig_accurate_with, sorvenat_exact_with}) {
    // Null options stand for the default plan, and this run is the reference for every thread
    // count below.
    const Solution plain = run(f, nullptr);
    ASSERT_EQ(plain.code, SORVENAT_OK);
    for (const int threads : {1, 3, 8}) {
      sorvenat_options options = SORVENAT_OPTIONS_DEFAULT;
      options.threads = threads;
      const Solution own = run(f, &options);
      ASSERT_EQ(own.code, SORVENAT_OK) << threads;
      EXPECT_EQ(bits(own.lambda), bits(plain.lambda)) << threads;
      EXPECT_EQ(bits(own.q), bits(plain.q)) << threads;
    }
    sorvenat_options negative = SORVENAT_OPTIONS_DEFAULT;
    negative.threads = -1;
    EXPECT_EQ(run(f, &negative).code, SORVENAT_INVALID_ARGUMENT);
  }

  std::vector<double> lambda_plain(d.size()), u_plain(u0.size()), lambda(d.size()), u(u0.size());
  // One term: k = 1, V is the single column z, and rho is passed by address as an array of length
  // one. U0, V and U all have leading dimension n.
  ASSERT_EQ(sorvenat_update_with(nullptr, n, 1, d.data(), u0.data(), n, z.data(), n, &rho,
                                 lambda_plain.data(), u_plain.data(), n),
            SORVENAT_OK);
  // The update is compared in the same way, with two threads against the default plan, in both the
  // eigenvalues and the updated vectors.
  sorvenat_options two = SORVENAT_OPTIONS_DEFAULT;
  two.threads = 2;
  ASSERT_EQ(sorvenat_update_with(&two, n, 1, d.data(), u0.data(), n, z.data(), n, &rho,
                                 lambda.data(), u.data(), n),
            SORVENAT_OK);
  EXPECT_EQ(bits(lambda), bits(lambda_plain));
  EXPECT_EQ(bits(u), bits(u_plain));
}

}  // namespace
}  // namespace sorvenat::test
