// sorvenat_update from C gives the bits of the MATLAB function
// sorvenat_update (the committed batch lines, and the module file called on
// the same data) with one and with two outputs, reads U0 and V and writes Q
// through leading dimensions above n, and meets every bad input with the
// module's identifier.
#include <sorvenat/sorvenat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/capi/capi_fixture.h"
#include "tests/capi/failing_allocations.h"

namespace sorvenat::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kUntouched = -7.25;

struct Solution {
  int code = -1;
  std::vector<double> lambda, u;
};

// One C call with every leading dimension n (vectors: U n-by-n).
Solution solve(const UpdateData& p, bool vectors) {
  const std::ptrdiff_t ld = p.n > 1 ? p.n : 1;
  Solution s;
  s.lambda.assign(static_cast<std::size_t>(p.n), 0.0);
  if (vectors) s.u.assign(static_cast<std::size_t>(p.n) * static_cast<std::size_t>(p.n), 0.0);
  s.code = sorvenat_update(p.n, p.k, p.lambda0.data(), p.u0.data(), ld, p.v.data(), ld,
                           p.rho.data(), s.lambda.data(), vectors ? s.u.data() : nullptr, ld);
  return s;
}

// I - 2 w w' for a unit w: symmetric and orthogonal to rounding, with no
// zero entries (every row of V reaches every weight).
std::vector<double> reflector(int n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> entry(0.5, 1.5);
  std::vector<double> w(static_cast<std::size_t>(n));
  double norm2 = 0.0;
  for (double& x : w) {
    x = entry(random);
    norm2 += x * x;
  }
  std::vector<double> u(w.size() * w.size());
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const double identity = i == j ? 1.0 : 0.0;
      u[static_cast<std::size_t>(j * n + i)] =
          identity - 2.0 * w[static_cast<std::size_t>(i)] * w[static_cast<std::size_t>(j)] / norm2;
    }
  }
  return u;
}

std::vector<double> seeded(std::size_t count, unsigned seed, double low, double high) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> value(low, high);
  std::vector<double> x(count);
  for (double& e : x) e = value(random);
  return x;
}

UpdateData problem(int n, int k, unsigned seed, std::vector<double> rho) {
  UpdateData p;
  p.n = n;
  p.k = k;
  p.lambda0 = seeded(static_cast<std::size_t>(n), seed, -2.0, 3.0);
  p.u0 = reflector(n, seed + 1);
  p.v = seeded(static_cast<std::size_t>(n * k), seed + 2, -1.0, 1.0);
  p.rho = std::move(rho);
  return p;
}

struct NamedProblem {
  const char* name;
  UpdateData data;
};

// The families of the module's tests in small: distinct, low rank, repeated
// lambda0, V in the span of two columns of U0 (most weights deflate), a
// downdate, several terms of both signs, the smallest orders.
std::vector<NamedProblem> update_problems() {
  std::vector<NamedProblem> problems = {
      {"distinct, one term", problem(24, 1, 3, {0.75})},
      {"three terms of both signs", problem(17, 3, 5, {1.5, -0.5, 2.0})},
      {"downdate", problem(12, 1, 7, {-0.25})},
      {"order 1", problem(1, 2, 9, {2.0, -1.0})},
      {"no terms", problem(6, 0, 11, {})},
      {"order 0", problem(0, 0, 13, {})},
  };
  UpdateData low_rank = problem(20, 2, 15, {1.0, 0.5});
  for (std::size_t i = 3; i < low_rank.lambda0.size(); ++i) low_rank.lambda0[i] = 0.0;
  problems.push_back({"low rank", low_rank});
  UpdateData repeated = problem(16, 1, 17, {1.25});
  for (std::size_t i = 0; i < repeated.lambda0.size(); ++i) {
    repeated.lambda0[i] = static_cast<double>(i % 3);
  }
  problems.push_back({"repeated lambda0", repeated});
  UpdateData subspace = problem(18, 1, 19, {-0.75});
  const auto n = static_cast<std::size_t>(subspace.n);
  for (std::size_t i = 0; i < n; ++i) subspace.v[i] = 0.5 * subspace.u0[i] - subspace.u0[n + i];
  problems.push_back({"V in the span of two columns", subspace});
  return problems;
}

TEST(CApiUpdate, GivesTheCommittedBatchBits) {
  const auto cases = update_reference_cases(SORVENAT_DATA_DIR "/update_batch.txt");
  ASSERT_GT(cases.size(), 10u);
  for (const UpdateReference& c : cases) {
    if (c.nlhs > 2) continue;  // a count of outputs the C function has no form for
    SCOPED_TRACE(testing::Message()
                 << "nlhs = " << c.nlhs << ", n = " << c.data.n << ", k = " << c.data.k);
    const Solution s = solve(c.data, c.nlhs >= 2);
    if (!c.error.empty()) {
      EXPECT_EQ(sorvenat_error_id(s.code), c.error);
      continue;
    }
    ASSERT_EQ(s.code, SORVENAT_OK);
    EXPECT_EQ(bits(s.lambda), bits(c.lambda));
    if (c.nlhs >= 2) {
      EXPECT_EQ(bits(s.u), bits(c.u));
    }
  }
}

TEST(CApiUpdate, GivesTheBitsOfTheModuleWithOneAndTwoOutputs) {
  for (const NamedProblem& p : update_problems()) {
    for (const int nlhs : {1, 2}) {
      SCOPED_TRACE(testing::Message() << p.name << ", nlhs = " << nlhs);
      const CallResult module = call_sorvenat_update(nlhs, p.data);
      ASSERT_FALSE(module.raised) << module.error_text();
      const Solution s = solve(p.data, nlhs == 2);
      ASSERT_EQ(s.code, SORVENAT_OK);
      EXPECT_EQ(bits(s.lambda), bits(output(module, 0)));
      if (nlhs == 2) {
        EXPECT_EQ(bits(s.u), bits(output(module, 1)));
      }
    }
  }
}

// matrix (rows-by-columns) in an array of ld rows, the padding set to pad.
std::vector<double> padded(const std::vector<double>& matrix, int rows, int columns,
                           std::ptrdiff_t ld, double pad) {
  std::vector<double> x(static_cast<std::size_t>(ld * (columns > 0 ? columns : 1)), pad);
  for (int j = 0; j < columns; ++j) {
    for (int i = 0; i < rows; ++i) {
      x[static_cast<std::size_t>(j * ld + i)] = matrix[static_cast<std::size_t>(j * rows + i)];
    }
  }
  return x;
}

// U0 and V inside larger arrays whose padding is NaN (were a padded row read,
// the call would be refused as not finite), Q inside one whose padding must
// stay as it was: the bits of the call with every leading dimension n.
TEST(CApiUpdate, LeadingDimensionsAboveOrder) {
  constexpr double kSentinel = 12345.5;
  for (const NamedProblem& p : update_problems()) {
    if (p.data.n == 0) continue;
    SCOPED_TRACE(p.name);
    const UpdateData& d = p.data;
    const std::ptrdiff_t ldu0 = d.n + 2, ldv = d.n + 1, ldq = d.n + 3;
    const std::vector<double> u0 = padded(d.u0, d.n, d.n, ldu0, kNaN);
    const std::vector<double> v = padded(d.v, d.n, d.k, ldv, kNaN);
    std::vector<double> lambda(static_cast<std::size_t>(d.n));
    std::vector<double> q(static_cast<std::size_t>(ldq * d.n), kSentinel);
    ASSERT_EQ(sorvenat_update(d.n, d.k, d.lambda0.data(), u0.data(), ldu0, v.data(), ldv,
                              d.rho.data(), lambda.data(), q.data(), ldq),
              SORVENAT_OK);
    const Solution plain = solve(d, true);
    EXPECT_EQ(bits(lambda), bits(plain.lambda));
    EXPECT_EQ(bits(q), bits(padded(plain.u, d.n, d.n, ldq, kSentinel)));
    std::vector<double> values(lambda.size());
    ASSERT_EQ(sorvenat_update(d.n, d.k, d.lambda0.data(), u0.data(), ldu0, v.data(), ldv,
                              d.rho.data(), values.data(), nullptr, 0),
              SORVENAT_OK);
    EXPECT_EQ(bits(values), bits(solve(d, false).lambda));
  }
}

// A call of sorvenat_update on the data of `base` as changed; the module is
// called on the same data unless c_only (what MATLAB arrays cannot be).
struct BadUpdate {
  const char* name = "";
  UpdateData data;
  bool vectors = true;
  int code = SORVENAT_OK;
  const char* identifier = "";
  bool c_only = false;
  std::ptrdiff_t n = -2, k = -2;              // -2: data.n, data.k
  std::ptrdiff_t ldu0 = 0, ldv = 0, ldq = 0;  // 0: max(1, n)
  bool null_lambda0 = false, null_u0 = false, null_v = false, null_rho = false;
  bool null_lambda = false;
  bool computation_failed = false;  // Q NaN rather than untouched
};

template <class Change>
BadUpdate bad(const char* name, int code, const char* identifier, Change change) {
  BadUpdate b;
  b.name = name;
  b.data = problem(3, 2, 21, {1.0, -0.5});
  b.code = code;
  b.identifier = identifier;
  change(b);
  return b;
}

std::vector<BadUpdate> bad_updates() {
  constexpr int kNotFinite = SORVENAT_NOT_FINITE;
  constexpr int kInvalid = SORVENAT_INVALID_ARGUMENT;
  constexpr int kUnreadable = SORVENAT_INPUT_UNREADABLE;
  constexpr int kNotOrthonormal = SORVENAT_NOT_ORTHONORMAL;
  constexpr int kOverflow = SORVENAT_RANK_ONE_OVERFLOW;
  const char* not_finite = "sorvenat:notFinite";
  const char* invalid = "sorvenat:invalidArgument";
  const char* unreadable = "sorvenat:inputUnreadable";
  const char* not_orthonormal = "sorvenat:notOrthonormal";
  const char* overflow = "sorvenat:rankOneOverflow";
  const auto c_only = [](BadUpdate& b) { b.c_only = true; };
  std::vector<BadUpdate> calls = {
      bad("NaN in lambda0", kNotFinite, not_finite, [](BadUpdate& b) { b.data.lambda0[1] = kNaN; }),
      bad("Inf in U0", kNotFinite, not_finite, [](BadUpdate& b) { b.data.u0[5] = kInf; }),
      bad("NaN in V, one output", kNotFinite, not_finite,
          [](BadUpdate& b) {
            b.data.v[4] = kNaN;
            b.vectors = false;
          }),
      bad("Inf in the second rho", kNotFinite, not_finite,
          [](BadUpdate& b) { b.data.rho[1] = -kInf; }),
      bad("U0's second column of length 2", kNotOrthonormal, not_orthonormal,
          [](BadUpdate& b) {
            for (int i = 3; i < 6; ++i) b.data.u0[static_cast<std::size_t>(i)] *= 2.0;
          }),
      bad("U0 zero, one output", kNotOrthonormal, not_orthonormal,
          [](BadUpdate& b) {
            b.data.u0.assign(9, 0.0);
            b.vectors = false;
          }),
      // Finiteness before the columns' length, the length before the terms.
      bad("U0 zero and a NaN in V", kNotFinite, not_finite,
          [](BadUpdate& b) {
            b.data.u0.assign(9, 0.0);
            b.data.v[0] = kNaN;
          }),
      bad("second term overflows", kOverflow, overflow, [](BadUpdate& b) { b.data.v[3] = 1e200; }),
      bad("U0 zero and a term that overflows", kNotOrthonormal, not_orthonormal,
          [](BadUpdate& b) {
            b.data.u0.assign(9, 0.0);
            b.data.v[3] = 1e200;
          }),
      // Sound terms whose second one, on the first one's eigenvalues,
      // leaves the double range.
      bad("eigenvalues overflow at the second term", SORVENAT_OUT_OF_RANGE, "sorvenat:outOfRange",
          [](BadUpdate& b) {
            b.data = UpdateData{
                2, 2, {1e308, 1.0}, {1.0, 0.0, 0.0, 1.0}, {1.0, 0.0, 1e154, 0.0}, {1.0, 1.0}};
            b.computation_failed = true;
          }),
      // What the C form alone can get wrong.
      bad("negative order", kInvalid, invalid,
          [&](BadUpdate& b) {
            c_only(b);
            b.n = -1;
          }),
      bad("negative count of terms", kInvalid, invalid,
          [&](BadUpdate& b) {
            c_only(b);
            b.k = -1;
          }),
      bad("ldu0 below n", kInvalid, invalid,
          [&](BadUpdate& b) {
            c_only(b);
            b.ldu0 = 2;
          }),
      bad("ldv below n", kInvalid, invalid,
          [&](BadUpdate& b) {
            c_only(b);
            b.ldv = 2;
          }),
      bad("ldq below n", kInvalid, invalid,
          [&](BadUpdate& b) {
            c_only(b);
            b.ldq = 1;
          }),
      bad("ldu0 beyond the address space", kInvalid, invalid,
          [&](BadUpdate& b) {
            c_only(b);
            b.ldu0 = std::numeric_limits<std::ptrdiff_t>::max() / 4;
          }),
      bad("Q beyond the address space", SORVENAT_ORDER_TOO_LARGE, "sorvenat:orderTooLarge",
          [&](BadUpdate& b) {
            c_only(b);
            b.ldq = std::numeric_limits<std::ptrdiff_t>::max() / 4;
          }),
      bad("null lambda", kInvalid, invalid,
          [&](BadUpdate& b) {
            c_only(b);
            b.null_lambda = true;
          }),
      bad("null lambda0", kUnreadable, unreadable,
          [&](BadUpdate& b) {
            c_only(b);
            b.null_lambda0 = true;
          }),
      bad("null U0", kUnreadable, unreadable,
          [&](BadUpdate& b) {
            c_only(b);
            b.null_u0 = true;
          }),
      bad("null V", kUnreadable, unreadable,
          [&](BadUpdate& b) {
            c_only(b);
            b.null_v = true;
          }),
      bad("null rho", kUnreadable, unreadable,
          [&](BadUpdate& b) {
            c_only(b);
            b.null_rho = true;
          }),
      // Argument faults come before the values.
      bad("ldv below n and a NaN in lambda0", kInvalid, invalid,
          [&](BadUpdate& b) {
            c_only(b);
            b.ldv = 1;
            b.data.lambda0[0] = kNaN;
          }),
  };
  // Eigenvectors above the order every door admits are refused before any
  // value is read, as the MATLAB function does (here U0 and V are far too
  // small for that order, and lambda0 holds a NaN).
  BadUpdate large;
  large.name = "eigenvectors at n = 46341, before the values";
  large.data.lambda0.assign(46341, kNaN);
  large.data.u0.assign(1, 1.0);
  large.data.v.assign(1, 1.0);
  large.data.rho = {1.0};
  large.n = 46341;
  large.k = 1;
  large.ldu0 = large.ldv = large.ldq = 46341;
  large.code = SORVENAT_ORDER_TOO_LARGE;
  large.identifier = "sorvenat:orderTooLarge";
  large.c_only = true;
  calls.push_back(large);
  return calls;
}

bool all_nan(const std::vector<double>& x) {
  for (const double v : x) {
    if (!std::isnan(v)) return false;
  }
  return true;
}

void expect_refused(const BadUpdate& b) {
  const UpdateData& d = b.data;
  const std::ptrdiff_t n = b.n != -2 ? b.n : d.n;
  const std::ptrdiff_t k = b.k != -2 ? b.k : d.k;
  const std::ptrdiff_t ld = n > 1 ? n : 1;
  const UpdateData before = d;
  std::vector<double> lambda(d.lambda0.size(), kUntouched);
  // Q of the order of the data (the large case asks for none it could hold,
  // and is refused before Q is written).
  const std::size_t order = d.lambda0.size();
  std::vector<double> q(b.vectors ? (order > 1000 ? 1 : order * order) : 0, kUntouched);
  const int code = sorvenat_update(
      n, k, b.null_lambda0 ? nullptr : d.lambda0.data(), b.null_u0 ? nullptr : d.u0.data(),
      b.ldu0 != 0 ? b.ldu0 : ld, b.null_v ? nullptr : d.v.data(), b.ldv != 0 ? b.ldv : ld,
      b.null_rho ? nullptr : d.rho.data(), b.null_lambda ? nullptr : lambda.data(),
      b.vectors ? q.data() : nullptr, b.ldq != 0 ? b.ldq : ld);
  EXPECT_EQ(code, b.code);
  EXPECT_STREQ(sorvenat_error_id(code), b.identifier);
  EXPECT_EQ(bits(d.lambda0), bits(before.lambda0));
  EXPECT_EQ(bits(d.u0), bits(before.u0));
  EXPECT_EQ(bits(d.v), bits(before.v));
  EXPECT_EQ(bits(d.rho), bits(before.rho));
  if (n >= 0 && !b.null_lambda) {
    EXPECT_TRUE(all_nan(lambda));
  } else {
    EXPECT_EQ(bits(lambda), bits(std::vector<double>(lambda.size(), kUntouched)));
  }
  if (b.computation_failed) {
    EXPECT_TRUE(all_nan(q));
  } else {
    EXPECT_EQ(bits(q), bits(std::vector<double>(q.size(), kUntouched)));
  }
  if (b.c_only) return;
  const CallResult module = call_sorvenat_update(b.vectors ? 2 : 1, d);
  EXPECT_TRUE(module.raised);
  EXPECT_EQ(module.identifier, b.identifier);
}

TEST(CApiUpdate, EveryBadInputHasTheIdentifierOfTheMatlabFunction) {
  for (const BadUpdate& b : bad_updates()) {
    SCOPED_TRACE(b.name);
    expect_refused(b);
  }
}

// With no terms V and rho are never read; order 0 needs no arrays.
TEST(CApiUpdate, NoTermsAndOrderZeroNeedNoArrays) {
  const UpdateData p = problem(4, 0, 23, {});
  std::vector<double> lambda(4), u(16);
  ASSERT_EQ(sorvenat_update(4, 0, p.lambda0.data(), p.u0.data(), 4, nullptr, 4, nullptr,
                            lambda.data(), u.data(), 4),
            SORVENAT_OK);
  const Solution with_arrays = solve(p, true);
  EXPECT_EQ(bits(lambda), bits(with_arrays.lambda));
  EXPECT_EQ(bits(u), bits(with_arrays.u));
  EXPECT_EQ(sorvenat_update(0, 0, nullptr, nullptr, 1, nullptr, 1, nullptr, nullptr, nullptr, 1),
            SORVENAT_OK);
  const double rho[2] = {1.0, 2.0};
  EXPECT_EQ(sorvenat_update(0, 2, nullptr, nullptr, 1, nullptr, 1, rho, nullptr, nullptr, 1),
            SORVENAT_OK);
}

// Memory that runs out inside the call is a code, with one output and with
// two, and with U0 copied (ldu0 > n); the next call succeeds.
TEST(CApiUpdate, MemoryRunningOutIsACode) {
  if (!FailingAllocations::in_effect()) GTEST_SKIP() << "operator new is not this program's";
  const UpdateData p = problem(6, 2, 25, {0.5, 0.25});
  const std::vector<double> u0 = padded(p.u0, 6, 6, 7, 0.0);
  for (const bool vectors : {false, true}) {
    for (const std::ptrdiff_t ldu0 : {6, 7}) {
      SCOPED_TRACE(testing::Message() << "vectors " << vectors << ", ldu0 = " << ldu0);
      std::vector<double> lambda(6, kUntouched), q(36, kUntouched);
      const double* u = ldu0 == 6 ? p.u0.data() : u0.data();
      int code = 0;
      {
        const FailingAllocations failing;
        code = sorvenat_update(6, 2, p.lambda0.data(), u, ldu0, p.v.data(), 6, p.rho.data(),
                               lambda.data(), vectors ? q.data() : nullptr, 6);
      }
      EXPECT_EQ(code, SORVENAT_OUT_OF_MEMORY);
      EXPECT_TRUE(all_nan(lambda));
      if (vectors) {
        EXPECT_TRUE(all_nan(q));
      }
      EXPECT_EQ(sorvenat_update(6, 2, p.lambda0.data(), u, ldu0, p.v.data(), 6, p.rho.data(),
                                lambda.data(), vectors ? q.data() : nullptr, 6),
                SORVENAT_OK);
    }
  }
}

}  // namespace
}  // namespace sorvenat::test
