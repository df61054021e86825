// sorvenat.hpp: the same results as the C functions, and an Error carrying
// the identifier for bad data and for spans that do not fit.
#include <sorvenat/sorvenat.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/capi/calls_from_c.h"
#include "tests/capi/capi_fixture.h"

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

// what() is "function: identifier: message", the message saying what to fix
// ("...; expected ...").
template <class Call>
void expect_error(Call call, int code, const std::string& function_and_identifier) {
  try {
    call();
    ADD_FAILURE() << "no error, expected " << function_and_identifier;
  } catch (const sorvenat::Error& error) {
    EXPECT_EQ(error.code(), code);
    EXPECT_STREQ(error.identifier(), sorvenat_error_id(code));
    EXPECT_EQ(std::string(error.what()), function_and_identifier + ": " + error.message());
    EXPECT_NE(error.message().find("; expected "), std::string::npos) << error.message();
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

// Orders beyond the eigenvectors' limit are refused before Q is made: with
// the C function's code (orderTooLarge, or an earlier one in its order),
// not std::length_error, and not success with an empty Q where n*n wraps
// around in 32 bits (n = 65536).
TEST(CppApi, OrdersBeyondTheLimitThrowBeforeQIsMade) {
  for (const std::size_t n : {std::size_t{46341}, std::size_t{65536}}) {
    std::vector<double> d(n), z(n, 1.0);
    for (std::size_t j = 0; j < n; ++j) d[j] = static_cast<double>(j);
    expect_error([&] { sorvenat::eig(d, z, 1.0); }, SORVENAT_ORDER_TOO_LARGE,
                 "sorvenat_eig: sorvenat:orderTooLarge");
    expect_error([&] { sorvenat::exact(d, z, 1.0); }, SORVENAT_ORDER_TOO_LARGE,
                 "sorvenat_exact: sorvenat:orderTooLarge");
    d[1] = std::numeric_limits<double>::quiet_NaN();
    expect_error([&] { sorvenat::eig(d, z, 1.0); }, SORVENAT_NOT_FINITE,
                 "sorvenat_eig: sorvenat:notFinite");
  }
}

// The accurate option: the bits of sorvenat_eig_accurate in each form, and
// its name in the errors.
TEST(CppApi, AccuracyOptionIsTheAccurateCFunction) {
  std::vector<double> lambda(4), q(16);
  ASSERT_EQ(sorvenat_eig_accurate(4, kD.data(), kZ.data(), kRho, lambda.data(), q.data(), 4),
            SORVENAT_OK);
  const sorvenat::Eigenpairs pairs = sorvenat::eig(kD, kZ, kRho, sorvenat::Accuracy::kRelative);
  EXPECT_EQ(bits(pairs.lambda), bits(lambda));
  EXPECT_EQ(bits(pairs.q), bits(q));
  EXPECT_EQ(bits(sorvenat::eig_values(kD, kZ, kRho, sorvenat::Accuracy::kRelative)), bits(lambda));
  std::vector<double> into_lambda(4);
  sorvenat::eig(kD, kZ, kRho, into_lambda, {}, 1, sorvenat::Accuracy::kRelative);
  EXPECT_EQ(bits(into_lambda), bits(lambda));
  const std::vector<double> with_inf = {0.5, 1.5, std::numeric_limits<double>::infinity(), 4.0};
  expect_error([&] { sorvenat::eig_values(with_inf, kZ, kRho, sorvenat::Accuracy::kRelative); },
               SORVENAT_NOT_FINITE, "sorvenat_eig_accurate: sorvenat:notFinite");
}

// An update of the eigendecomposition of diag(kD) + kRho kZ kZ' by two
// terms, V column-major.
const std::vector<double> kV = {0.25, 0.5, -0.5, 1.0, 1.0, 0.0, 0.5, -0.25};
const std::vector<double> kTwoRho = {0.5, -1.5};

TEST(CppApi, UpdateIsTheCFunction) {
  const sorvenat::Eigenpairs start = sorvenat::eig(kD, kZ, kRho);
  std::vector<double> lambda(4), u(16);
  ASSERT_EQ(sorvenat_update(4, 2, start.lambda.data(), start.q.data(), 4, kV.data(), 4,
                            kTwoRho.data(), lambda.data(), u.data(), 4),
            SORVENAT_OK);
  const sorvenat::Eigenpairs updated = sorvenat::update(start.lambda, start.q, kV, kTwoRho);
  EXPECT_EQ(updated.n, 4);
  EXPECT_EQ(bits(updated.lambda), bits(lambda));
  EXPECT_EQ(bits(updated.q), bits(u));
  EXPECT_EQ(bits(sorvenat::update_values(start.lambda, start.q, kV, kTwoRho)), bits(lambda));
  // Into the caller's storage, U inside a larger array.
  std::vector<double> into_lambda(4), into_u(5 * 4);
  sorvenat::update(start.lambda, start.q, kV, kTwoRho, into_lambda, into_u, 5);
  EXPECT_EQ(bits(into_lambda), bits(lambda));
  EXPECT_EQ(into_u[5 * 3 + 3], u[4 * 3 + 3]);
  // One rho for every term, as the MATLAB function takes a scalar.
  const std::vector<double> same = {0.5, 0.5};
  EXPECT_EQ(bits(sorvenat::update(start.lambda, start.q, kV, 0.5).q),
            bits(sorvenat::update(start.lambda, start.q, kV, same).q));
  EXPECT_EQ(bits(sorvenat::update_values(start.lambda, start.q, kV, 0.5)),
            bits(sorvenat::update_values(start.lambda, start.q, kV, same)));
}

// The shapes the spans stand for, called through the module as MATLAB
// arrays (lambda0 4-by-1, U0 4-by-4 or as given, V 4-by-k, rho 1-by-m): the
// same identifier.
TEST(CppApi, UpdateShapesThrowTheModulesIdentifiers) {
  const sorvenat::Eigenpairs start = sorvenat::eig(kD, kZ, kRho);
  const std::vector<double> short_u0(start.q.begin(), start.q.begin() + 12);
  const std::vector<double> odd_v(kV.begin(), kV.begin() + 6);
  const std::vector<double> three_rho = {1.0, 2.0, 3.0};
  const std::vector<double> no_rho;
  struct Shape {
    const std::vector<double>& u0;
    int u0_columns;
    const std::vector<double>& v;
    int v_rows;
    const std::vector<double>& rho;
    int code;
  };
  const Shape shapes[] = {
      {short_u0, 3, kV, 4, kTwoRho, SORVENAT_SIZE_MISMATCH},
      {start.q, 4, odd_v, 3, kTwoRho, SORVENAT_SIZE_MISMATCH},
      {start.q, 4, kV, 4, no_rho, SORVENAT_RHO_EMPTY},
      {start.q, 4, kV, 4, three_rho, SORVENAT_RHO_SIZE_MISMATCH},
  };
  for (const Shape& shape : shapes) {
    const std::string identifier = sorvenat_error_id(shape.code);
    SCOPED_TRACE(identifier);
    expect_error([&] { sorvenat::update(start.lambda, shape.u0, shape.v, shape.rho); }, shape.code,
                 "sorvenat_update: " + identifier);
    UpdateData data;
    data.n = 4;
    data.lambda0 = start.lambda;
    data.u0 = shape.u0;
    data.v = shape.v;
    data.rho = shape.rho;
    const int v_columns = static_cast<int>(shape.v.size()) / shape.v_rows;
    const CallResult module =
        host::module_kept_open(SORVENAT_UPDATE_MODULE_PATH)
            .call(2, {host::ArrayValue::column(data.lambda0),
                      host::ArrayValue::matrix(4, shape.u0_columns, data.u0),
                      host::ArrayValue::matrix(shape.v_rows, v_columns, data.v),
                      host::ArrayValue::row(data.rho)});
    EXPECT_TRUE(module.raised);
    EXPECT_EQ(module.identifier, identifier);
  }
  std::vector<double> lambda(3);
  expect_error([&] { sorvenat::update(start.lambda, start.q, kV, kTwoRho, lambda, {}, 1); },
               SORVENAT_INVALID_ARGUMENT, "sorvenat_update: sorvenat:invalidArgument");
}

// The header compiled as C90 (calls_from_c.c): its calls give what they
// should; the number is the first that did not.
// Options{.threads} reaches the C function: the bits of the default plan
// for every count, and a negative count is the C function's refusal.
TEST(CppApi, ThreadsPerCallKeepTheBits) {
  const std::size_t n = 700;
  std::vector<double> d(n), z(n), u0(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    d[i] = std::sin(1.0 + static_cast<double>(i));
    z[i] = std::cos(2.0 * static_cast<double>(i)) + 1.5;
    u0[i * n + i] = 1.0;
  }
  const Eigenpairs plain = eig(d, z, 0.5);
  const Eigenpairs plain_update = update(d, u0, z, -0.25);
  for (const int threads : {1, 4}) {
    const Options options{.threads = threads};
    const Eigenpairs own = eig(d, z, 0.5, Accuracy::kNormwise, options);
    EXPECT_EQ(bits(own.lambda), bits(plain.lambda)) << threads;
    EXPECT_EQ(bits(own.q), bits(plain.q)) << threads;
    const Eigenpairs own_update = update(d, u0, z, -0.25, options);
    EXPECT_EQ(bits(own_update.q), bits(plain_update.q)) << threads;
  }
  try {
    (void)eig_values(d, z, 0.5, Accuracy::kNormwise, Options{.threads = -2});
    ADD_FAILURE() << "a negative thread count was taken";
  } catch (const Error& error) {
    EXPECT_STREQ(error.identifier(), "sorvenat:invalidArgument");
    EXPECT_NE(error.message().find("options->threads is -2"), std::string::npos) << error.what();
  }
}

TEST(CApiFromC, HeaderIsPlainC) {
  EXPECT_EQ(sorvenat_calls_from_c(), 0);
}

}  // namespace
}  // namespace sorvenat::test
