// Pages: d and z n-by-p, rho a scalar or one value per page. Each page must
// equal its single call bit for bit, whichever thread solved it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "tests/gateway_eig/eig_fixture.h"

namespace sorvenat::test {
namespace {

struct Pages {
  int n, p;
  std::vector<double> d, z, rho;  // n*p, n*p, p
};

// Pages of every kind: small integers in d (so repeats are common), some
// zero weights, rho of both signs and zero.
Pages random_pages(int n, int p, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_int_distribution<int> pole(-4, 4);
  std::uniform_real_distribution<double> weight(-1.0, 1.0);
  Pages pages{n, p, {}, {}, {}};
  for (int k = 0; k < n * p; ++k) {
    pages.d.push_back(pole(engine) * 0.5);
    pages.z.push_back(k % 5 == 3 ? 0.0 : weight(engine));
  }
  for (int k = 0; k < p; ++k) pages.rho.push_back(k % 7 == 6 ? 0.0 : 2.0 * weight(engine));
  return pages;
}

std::vector<double> slice(const std::vector<double>& x, std::size_t first, std::size_t count) {
  return {x.begin() + static_cast<std::ptrdiff_t>(first),
          x.begin() + static_cast<std::ptrdiff_t>(first + count)};
}

// With `accurate`, every call (pages and single) has the option.
void expect_pages_equal_single_calls(const Pages& pages, const ArrayValue& rho, bool one_rho,
                                     bool accurate = false) {
  const auto n = static_cast<std::size_t>(pages.n);
  const auto with_option = [&](std::vector<ArrayValue> inputs) {
    if (accurate) inputs.push_back(char_row("accurate"));
    return inputs;
  };
  const CallResult r =
      call_eig(2, with_option({ArrayValue::matrix(pages.n, pages.p, pages.d),
                               ArrayValue::matrix(pages.n, pages.p, pages.z), rho}));
  ASSERT_FALSE(r.raised) << r.error_text();
  const ArrayValue& lambda = *r.outputs[0];
  const ArrayValue& q = *r.outputs[1];
  EXPECT_EQ(lambda.rows, pages.n);
  EXPECT_EQ(lambda.cols, pages.p);
  EXPECT_EQ(q.rows, pages.n);
  EXPECT_EQ(q.cols, pages.n);
  EXPECT_EQ(q.higher, std::vector<std::int32_t>{pages.p});
  const CallResult values =
      call_eig(1, with_option({ArrayValue::matrix(pages.n, pages.p, pages.d),
                               ArrayValue::matrix(pages.n, pages.p, pages.z), rho}));
  ASSERT_FALSE(values.raised) << values.error_text();
  EXPECT_EQ(bits(values.outputs[0]->real), bits(lambda.real));

  for (std::size_t k = 0; k < static_cast<std::size_t>(pages.p); ++k) {
    SCOPED_TRACE(::testing::Message() << "page " << k + 1);
    const std::vector<double> d = slice(pages.d, k * n, n);
    const std::vector<double> z = slice(pages.z, k * n, n);
    const double rho_k = pages.rho[one_rho ? 0 : k];
    const CallResult single = call_eig(2, with_option(eig_problem(d, z, rho_k)));
    ASSERT_FALSE(single.raised) << single.error_text();
    ASSERT_EQ(bits(slice(lambda.real, k * n, n)), bits(single.outputs[0]->real));
    ASSERT_EQ(bits(slice(q.real, k * n * n, n * n)), bits(single.outputs[1]->real));
  }
}

TEST(EigPages, EqualSingleCallsBitForBit) {
  const Pages pages = random_pages(6, 40, 11);
  {
    SCOPED_TRACE("rho 1-by-p");
    expect_pages_equal_single_calls(pages, ArrayValue::row(pages.rho), false);
  }
  {
    SCOPED_TRACE("rho p-by-1");
    expect_pages_equal_single_calls(pages, ArrayValue::column(pages.rho), false);
  }
  {
    SCOPED_TRACE("rho a scalar");
    expect_pages_equal_single_calls(pages, ArrayValue::scalar(pages.rho[0]), true);
  }
}

// Enough pages for the default plan to share them over threads (n^2 p well
// beyond a thread's share); still the bits of the single calls.
TEST(EigPages, ManyPagesOverThreads) {
  const Pages pages = random_pages(30, 400, 12);
  expect_pages_equal_single_calls(pages, ArrayValue::row(pages.rho), false);
}

// The option holds for every page: each the bits of its single call with
// the option, over threads too.
TEST(EigPages, AccurateOptionEqualsSingleCalls) {
  const Pages pages = random_pages(30, 400, 14);
  expect_pages_equal_single_calls(pages, ArrayValue::row(pages.rho), false, true);
}

// Every page accurate on its own: the pages are not mixed up.
TEST(EigPages, EachPageAccurate) {
  const Pages pages = random_pages(5, 12, 13);
  const auto n = static_cast<std::size_t>(pages.n);
  const CallResult r =
      call_eig(2, {ArrayValue::matrix(pages.n, pages.p, pages.d),
                   ArrayValue::matrix(pages.n, pages.p, pages.z), ArrayValue::row(pages.rho)});
  ASSERT_FALSE(r.raised) << r.error_text();
  for (std::size_t k = 0; k < static_cast<std::size_t>(pages.p); ++k) {
    SCOPED_TRACE(::testing::Message() << "page " << k + 1);
    expect_accurate(slice(pages.d, k * n, n), slice(pages.z, k * n, n), pages.rho[k],
                    slice(r.outputs[0]->real, k * n, n),
                    slice(r.outputs[1]->real, k * n * n, n * n));
  }
}

// Pages of order 0 or none at all: empty outputs of the right shape.
TEST(EigPages, EmptyPages) {
  const CallResult none = call_eig(
      2, {ArrayValue::matrix(3, 0, {}), ArrayValue::matrix(3, 0, {}), ArrayValue::scalar(1.0)});
  ASSERT_FALSE(none.raised) << none.error_text();
  EXPECT_EQ(none.outputs[0]->rows, 3);
  EXPECT_EQ(none.outputs[0]->cols, 0);
  EXPECT_EQ(none.outputs[1]->rows, 3);
  EXPECT_EQ(none.outputs[1]->cols, 3);
  EXPECT_EQ(none.outputs[1]->higher, std::vector<std::int32_t>{0});
  const CallResult order0 = call_eig(1, {ArrayValue::matrix(0, 4, {}), ArrayValue::matrix(0, 4, {}),
                                         ArrayValue::row({1.0, 2.0, 3.0, 4.0})});
  ASSERT_FALSE(order0.raised) << order0.error_text();
  EXPECT_EQ(order0.outputs[0]->rows, 0);
  EXPECT_EQ(order0.outputs[0]->cols, 4);
}

}  // namespace
}  // namespace sorvenat::test
