// The three SVD update modules through the stand-in host, as MATLAB calls
// them: the new matrix held by the outputs (its accuracy against the truth
// is tests/svd's), and every bad input refused with its identifier before
// any array is made.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/loader.h"
#include "tests/support/module_calls.h"

namespace sorvenat::test {
namespace {

using host::ArrayValue;
using host::CallResult;

// A = U diag(s) V', 6-by-4 of rank 3, U and V rotated coordinate vectors.
struct Start {
  ArrayValue u = ArrayValue::matrix(6, 3,
                                    {0.6, 0.8, 0, 0, 0, 0,  //
                                     0, 0, 0.6, 0.8, 0, 0,  //
                                     0, 0, 0, 0, 0.6, 0.8});
  ArrayValue s = ArrayValue::column({3.0, 2.0, 0.5});
  ArrayValue v = ArrayValue::matrix(4, 3, {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0});
};

std::vector<double> dense(const ArrayValue& u, const ArrayValue& s, const ArrayValue& v) {
  const int m = u.rows;
  const int n = v.rows;
  std::vector<double> a(static_cast<std::size_t>(m * n), 0.0);
  for (int k = 0; k < u.cols; ++k) {
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < m; ++i) {
        a[static_cast<std::size_t>(i + j * m)] += u.real[static_cast<std::size_t>(i + k * m)] *
                                                  s.real[static_cast<std::size_t>(k)] *
                                                  v.real[static_cast<std::size_t>(j + k * n)];
      }
    }
  }
  return a;
}

CallResult call(const char* path, const std::vector<ArrayValue>& inputs, int nlhs = 3) {
  return sorvenat::testing::call_module_file(path, nlhs, inputs);
}

void expect_matrix(const CallResult& r, int m, int n, const std::vector<double>& expected) {
  ASSERT_FALSE(r.raised) << r.identifier << ": " << r.message;
  ASSERT_EQ(r.outputs.size(), 3u);
  const ArrayValue& u = *r.outputs[0];
  const ArrayValue& s = *r.outputs[1];
  const ArrayValue& v = *r.outputs[2];
  ASSERT_EQ(u.rows, m);
  ASSERT_EQ(v.rows, n);
  ASSERT_EQ(s.cols, 1);
  const std::vector<double> a = dense(u, s, v);
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], expected[i], 1e-14) << i;
}

TEST(SvdModules, OutputsHoldTheNewMatrix) {
  const Start st;
  const std::vector<double> a = dense(st.u, st.s, st.v);
  const std::vector<double> x = {1, -2, 0.5, 0.25, 3, -1};
  // A column at position 2 (1-based).
  std::vector<double> inserted;
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 6; ++i) {
      inserted.push_back(j == 1 ? x[static_cast<std::size_t>(i)]
                                : a[static_cast<std::size_t>(i + (j > 1 ? j - 1 : j) * 6)]);
    }
  }
  expect_matrix(call(SORVENAT_SVD_INSERT_PATH, {st.u, st.s, st.v, ArrayValue::column(x),
                                                ArrayValue::scalar(2), ArrayValue::scalar(2)}),
                6, 5, inserted);
  // Row 6 removed.
  std::vector<double> removed;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 5; ++i) removed.push_back(a[static_cast<std::size_t>(i + j * 6)]);
  }
  expect_matrix(call(SORVENAT_SVD_DELETE_PATH,
                     {st.u, st.s, st.v, ArrayValue::scalar(6), ArrayValue::scalar(1)}),
                5, 4, removed);
  // A + a*b', b a row.
  const std::vector<double> b = {0.5, 0, -1, 2};
  std::vector<double> sum = a;
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 6; ++i) sum[static_cast<std::size_t>(i + j * 6)] += x[i] * b[j];
  }
  expect_matrix(
      call(SORVENAT_SVD_UPDATE_PATH, {st.u, st.s, st.v, ArrayValue::column(x), ArrayValue::row(b)}),
      6, 4, sum);
  // K keeps the largest.
  const CallResult kept =
      call(SORVENAT_SVD_UPDATE_PATH,
           {st.u, st.s, st.v, ArrayValue::column(x), ArrayValue::row(b), ArrayValue::scalar(2)});
  ASSERT_FALSE(kept.raised);
  EXPECT_EQ(kept.outputs[1]->rows, 2);
}

struct BadCall {
  const char* name;
  const char* path;
  std::vector<ArrayValue> inputs;
  const char* identifier;
};

TEST(SvdModules, BadInputsAreRefusedBeforeAnythingIsMade) {
  const Start st;
  const ArrayValue x = ArrayValue::column({1, -2, 0.5, 0.25, 3, -1});
  const ArrayValue b = ArrayValue::row({0.5, 0, -1, 2});
  ArrayValue nan_u = st.u;
  nan_u.real[4] = std::numeric_limits<double>::quiet_NaN();
  ArrayValue long_u = st.u;
  long_u.real[0] = 0.61;
  ArrayValue negative_s = st.s;
  negative_s.real[2] = -0.5;
  ArrayValue complex_x = x;
  complex_x.is_complex = true;
  complex_x.imag.assign(x.real.size(), 0.0);
  const BadCall calls[] = {
      {"three inputs", SORVENAT_SVD_UPDATE_PATH, {st.u, st.s, st.v}, "sorvenat:notEnoughInputs"},
      {"eight inputs",
       SORVENAT_SVD_INSERT_PATH,
       {st.u, st.s, st.v, x, x, x, x, x},
       "sorvenat:tooManyInputs"},
      {"complex x",
       SORVENAT_SVD_INSERT_PATH,
       {st.u, st.s, st.v, complex_x},
       "sorvenat:notRealFullDouble"},
      {"s of the wrong length",
       SORVENAT_SVD_DELETE_PATH,
       {st.u, ArrayValue::column({1, 2}), st.v, ArrayValue::scalar(1)},
       "sorvenat:sizeMismatch"},
      {"x of n elements for a column",
       SORVENAT_SVD_INSERT_PATH,
       {st.u, st.s, st.v, b},
       "sorvenat:sizeMismatch"},
      {"dim 3",
       SORVENAT_SVD_INSERT_PATH,
       {st.u, st.s, st.v, x, ArrayValue::scalar(3)},
       "sorvenat:badOption"},
      {"j beyond n + 1",
       SORVENAT_SVD_INSERT_PATH,
       {st.u, st.s, st.v, x, ArrayValue::scalar(2), ArrayValue::scalar(6)},
       "sorvenat:indexOutOfRange"},
      {"j = 0",
       SORVENAT_SVD_DELETE_PATH,
       {st.u, st.s, st.v, ArrayValue::scalar(0)},
       "sorvenat:indexOutOfRange"},
      {"j not whole",
       SORVENAT_SVD_DELETE_PATH,
       {st.u, st.s, st.v, ArrayValue::scalar(1.5)},
       "sorvenat:indexOutOfRange"},
      {"k above the count",
       SORVENAT_SVD_UPDATE_PATH,
       {st.u, st.s, st.v, x, b, ArrayValue::scalar(5)},
       "sorvenat:rankOutOfRange"},
      {"NaN in U", SORVENAT_SVD_UPDATE_PATH, {nan_u, st.s, st.v, x, b}, "sorvenat:notFinite"},
      {"negative s",
       SORVENAT_SVD_UPDATE_PATH,
       {st.u, negative_s, st.v, x, b},
       "sorvenat:negativeSingularValue"},
      {"U not orthonormal",
       SORVENAT_SVD_INSERT_PATH,
       {long_u, st.s, st.v, x},
       "sorvenat:notOrthonormal"},
  };
  for (const BadCall& c : calls) {
    SCOPED_TRACE(c.name);
    const CallResult r = call(c.path, c.inputs);
    sorvenat::testing::expect_refused_before_making_anything(r, c.inputs, c.identifier, nullptr);
  }
  const CallResult four = call(SORVENAT_SVD_UPDATE_PATH, {st.u, st.s, st.v, x, b}, 4);
  EXPECT_EQ(four.identifier, "sorvenat:tooManyOutputs");
}

}  // namespace
}  // namespace sorvenat::test
