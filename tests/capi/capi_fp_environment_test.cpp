// Every C function in whatever floating-point environment the caller set:
// exceptions unmasked, directed rounding, flush-to-zero and
// denormals-are-zero. Each call must give the bits of a call in the default
// environment (its threads included) and leave the caller's MXCSR, modes
// and flags, exactly as it was.
#include <gtest/gtest.h>
#include <sorvenat/sorvenat.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// MXCSR fields: exception flags 0-5, DAZ 6, masks 7-12, rounding 13-14, FTZ 15.
constexpr unsigned kDefault = 0x1F80u;
constexpr unsigned kUnmasked = 0x0000u | 0x0000u;   // every exception unmasked
constexpr unsigned kUpward = kDefault | 0x4000u;    // round up
constexpr unsigned kDownward = kDefault | 0x2000u;  // round down
constexpr unsigned kTowardZero = kDefault | 0x6000u;
constexpr unsigned kFlushing = kDefault | 0x8040u;   // FTZ and DAZ
constexpr unsigned kWithFlags = kDefault | 0x0021u;  // inexact and invalid raised

struct Result {
  int code = 0;
  std::vector<double> lambda, q;
};

// The three functions on one problem with poles down in the subnormals (FTZ
// and DAZ would read them as zeros) and an order that uses threads.
Result solve_all(unsigned control) {
  const int n = 700;
  std::vector<double> d(n), z(n);
  for (int j = 0; j < n; ++j) {
    d[j] = j < 4 ? (j + 1) * 1e-310 : 0.01 * j + 1e-3 * std::sin(j);
    z[j] = 0.5 + 0.25 * std::cos(3.0 * j);
  }
  Result r;
  r.lambda.assign(3 * n, 0.0);
  r.q.assign(static_cast<std::size_t>(n) * n, 0.0);
  const unsigned before = control;
  _mm_setcsr(control);
  r.code = sorvenat_eig(n, d.data(), z.data(), 0.75, r.lambda.data(), r.q.data(), n);
  r.code |= sorvenat_eig_accurate(n, d.data(), z.data(), -0.75, r.lambda.data() + n, nullptr, 0);
  r.code |= sorvenat_exact(n, d.data(), z.data(), 0.75, r.lambda.data() + 2 * n, nullptr, 0);
  const unsigned after = _mm_getcsr();
  _mm_setcsr(kDefault);
  EXPECT_EQ(after, before) << "the caller's MXCSR changed";
  return r;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(FloatingPointEnvironment, EveryModeGivesTheDefaultBitsAndKeepsTheCallers) {
  const Result reference = solve_all(kDefault);
  ASSERT_EQ(reference.code, SORVENAT_OK);
  struct Mode {
    const char* name;
    unsigned control;
  };
  const Mode modes[] = {
      {"exceptions unmasked", kUnmasked}, {"upward", kUpward},        {"downward", kDownward},
      {"toward zero", kTowardZero},       {"FTZ and DAZ", kFlushing}, {"flags raised", kWithFlags}};
  for (const Mode& mode : modes) {
    const Result r = solve_all(mode.control);
    EXPECT_EQ(r.code, SORVENAT_OK) << mode.name;
    EXPECT_TRUE(same_bits(r.lambda, reference.lambda)) << mode.name;
    EXPECT_TRUE(same_bits(r.q, reference.q)) << mode.name;
  }
}

}  // namespace
