// sorvenat.hpp: the same results as the C functions, and an Error carrying
// the identifier for bad data and for spans that do not fit.
#include <sorvenat/sorvenat.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calls_from_c.h"
#include "capi_fixture.h"

namespace sorvenat::test {
namespace {

const std::vector<double> kD = {0.5, 1.5, 2.25, 4.0};
const std::vector<double> kZ = {0.5, -0.25, 0.5, 0.25};
constexpr double kRho = 2.0;

std::vector<double> c_values(bool eig, std::vector<double>& q) {
  std::vector<double> lambda(kD.size());
  const auto f = eig ? sorvenat_eig : sorvenat_exact;
  EXPECT_EQ(f(4, kD.data(), kZ.data(), kRho, lambda.data(), q.data(), 4), SORVENAT_OK);
  return lambda;
}

TEST(CppApi, ResultsAreTheCFunctions) {
  for (const bool eig : {false, true}) {
    SCOPED_TRACE(eig ? "eig" : "exact");
    std::vector<double> q(16);
    const std::vector<double> lambda = c_values(eig, q);
    const sorvenat::Eigenpairs pairs =
        eig ? sorvenat::eig(kD, kZ, kRho) : sorvenat::exact(kD, kZ, kRho);
    EXPECT_EQ(pairs.n, 4);
    EXPECT_EQ(bits(pairs.lambda), bits(lambda));
    EXPECT_EQ(bits(pairs.q), bits(q));
    const auto column = pairs.column(2);
    EXPECT_EQ(bits(std::vector<double>(column.begin(), column.end())),
              bits(std::vector<double>(q.begin() + 8, q.begin() + 12)));
    const std::vector<double> values =
        eig ? sorvenat::eig_values(kD, kZ, kRho) : sorvenat::exact_values(kD, kZ, kRho);
    EXPECT_EQ(bits(values), bits(eig ? lambda : sorvenat::exact_values(kD, kZ, kRho)));
    // Into the caller's storage, Q inside a larger array.
    std::vector<double> into_lambda(4), into_q(6 * 4);
    if (eig) {
      sorvenat::eig(kD, kZ, kRho, into_lambda, into_q, 6);
    } else {
      sorvenat::exact(kD, kZ, kRho, into_lambda, into_q, 6);
    }
    EXPECT_EQ(bits(into_lambda), bits(lambda));
    EXPECT_EQ(into_q[6 * 3 + 3], q[4 * 3 + 3]);
  }
  // As the MATLAB function sorvenat, exact uses the first numel(d) weights.
  std::vector<double> longer = kZ;
  longer.push_back(9.0);
  EXPECT_EQ(bits(sorvenat::exact_values(kD, longer, kRho)),
            bits(sorvenat::exact_values(kD, kZ, kRho)));
}

template <class Call>
void expect_error(Call call, int code, const std::string& what) {
  try {
    call();
    ADD_FAILURE() << "no error, expected " << what;
  } catch (const sorvenat::Error& error) {
    EXPECT_EQ(error.code(), code);
    EXPECT_STREQ(error.identifier(), sorvenat_error_id(code));
    EXPECT_EQ(std::string(error.what()), what);
  }
}

TEST(CppApi, BadDataAndSpansThrowTheIdentifier) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> with_nan = {0.5, nan, 2.25, 4.0};
  expect_error([&] { sorvenat::eig(with_nan, kZ, kRho); }, SORVENAT_NOT_FINITE,
               "sorvenat_eig: sorvenat:notFinite");
  expect_error([&] { sorvenat::exact_values(kZ, kD, kRho); }, SORVENAT_D_NOT_ASCENDING,
               "sorvenat_exact: sorvenat:dNotAscending");
  const std::vector<double> short_z(kZ.begin(), kZ.begin() + 3);
  expect_error([&] { sorvenat::eig_values(kD, short_z, kRho); }, SORVENAT_SIZE_MISMATCH,
               "sorvenat_eig: sorvenat:sizeMismatch");
  expect_error([&] { sorvenat::exact(kD, short_z, kRho); }, SORVENAT_Z_TOO_SHORT,
               "sorvenat_exact: sorvenat:zTooShort");
  std::vector<double> lambda(3), q(16);
  expect_error([&] { sorvenat::eig(kD, kZ, kRho, lambda, q, 4); }, SORVENAT_INVALID_ARGUMENT,
               "sorvenat_eig: sorvenat:invalidArgument");
  lambda.resize(4);
  q.resize(5 * 3 + 3);  // one element short of 4 columns of 5
  expect_error([&] { sorvenat::exact(kD, kZ, kRho, lambda, q, 5); }, SORVENAT_INVALID_ARGUMENT,
               "sorvenat_exact: sorvenat:invalidArgument");
  q.resize(5 * 3 + 4);
  sorvenat::exact(kD, kZ, kRho, lambda, q, 5);
}

// The header compiled as C90 (calls_from_c.c): its calls give what they
// should; the number is the first that did not.
TEST(CApiFromC, HeaderIsPlainC) {
  EXPECT_EQ(sorvenat_calls_from_c(), 0);
}

}  // namespace
}  // namespace sorvenat::test
