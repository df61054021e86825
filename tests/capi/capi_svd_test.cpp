// The SVD updates through the C and C++ interfaces: results that hold the
// new matrix (the accuracy against the truth is tests/svd's), and every bad
// input refused with its code, *r_new 0 and the outputs untouched.
#include <gtest/gtest.h>
#include <sorvenat/sorvenat.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sorvenat/sorvenat.hpp>
#include <string>
#include <vector>

#include "tests/capi/capi_fixture.h"

namespace {

// A = U diag(s) V' with U and V columns of rotated coordinate vectors
// (orthonormal to rounding), 7-by-5 of rank 3.
sorvenat::Svd small_svd() {
  // s is descending, and each U column has two entries 0.6 and 0.8, so its length is sqrt(0.36 +
  // 0.64) = 1. Row 6 of U and rows 3 and 4 of V stay zero, which leaves room for a new vector to
  // add a direction.
  sorvenat::Svd a;
  a.m = 7;
  a.n = 5;
  a.r = 3;
  a.s = {3.0, 2.0, 0.5};
  a.u.assign(21, 0.0);
  a.v.assign(15, 0.0);
  const double c = 0.6;
  const double s = 0.8;
  for (int j = 0; j < 3; ++j) {
    // Column j of U fills rows 2j and 2j+1: for j = 1 these are offsets 9 and 10, rows 2 and 3 of
    // the second column. The columns share no row, so they are orthogonal exactly.
    a.u[static_cast<std::size_t>(2 * j + j * 7)] = c;
    a.u[static_cast<std::size_t>(2 * j + 1 + j * 7)] = s;
    // The -1 in the second column puts a negative singular vector into the data, so a lost sign
    // shows in the rebuilt matrix.
    a.v[static_cast<std::size_t>(j + j * 5)] = j == 1 ? -1.0 : 1.0;
  }
  return a;
}

// Rebuilds the m-by-n matrix, column by column in storage, by adding s[k] u_k v_k' for each of the
// r triplets. With r = 0 it returns zeros. Comparing rebuilt matrices avoids the sign freedom of
// singular vectors, which a direct comparison of U and V would run into.
std::vector<double> dense(const sorvenat::Svd& a) {
  std::vector<double> x(static_cast<std::size_t>(a.m * a.n), 0.0);
  for (std::ptrdiff_t k = 0; k < a.r; ++k) {
    for (std::ptrdiff_t j = 0; j < a.n; ++j) {
      for (std::ptrdiff_t i = 0; i < a.m; ++i) {
        x[static_cast<std::size_t>(i + j * a.m)] += a.u[static_cast<std::size_t>(i + k * a.m)] *
                                                    a.s[static_cast<std::size_t>(k)] *
                                                    a.v[static_cast<std::size_t>(j + k * a.n)];
      }
    }
  }
  return x;
}

// Largest entrywise gap. The length of x drives the loop, so y must have at least as many entries;
// the callers pass matrices of one shape.
double largest_difference(const std::vector<double>& x, const std::vector<double>& y) {
  double worst = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) worst = std::fmax(worst, std::fabs(x[i] - y[i]));
  return worst;
}

// Runs insert, delete and update on the same small matrix and compares the rebuilt products with
// matrices formed directly from the entries.
TEST(CApiSvd, ChangesHoldTheNewMatrix) {
  const sorvenat::Svd a = small_svd();
  const std::vector<double> base = dense(a);
  const std::vector<double> x = {1.0, -2.0, 0.5, 0.25, 3.0, -1.0, 2.0};
  const sorvenat::Svd inserted = sorvenat::svd_insert(a, x, 1, 2);
  // x has 2.0 in row 6, where U is zero, so it lies outside the span of U and the rank grows from
  // 3 to 4.
  ASSERT_EQ(inserted.r, 4);
  std::vector<double> expected;
  // Builds the 7-by-6 answer by columns: 0 and 1 from the old matrix, x at 2, then the old columns
  // shifted by one, so new column 3 reads old column 2.
  for (int j = 0; j < 6; ++j) {
    for (int i = 0; i < 7; ++i) {
      expected.push_back(j == 2 ? x[static_cast<std::size_t>(i)]
                                : base[static_cast<std::size_t>(i + (j > 2 ? j - 1 : j) * 7)]);
    }
  }
  EXPECT_LE(largest_difference(dense(inserted), expected), 1e-14);

  // Deleting the inserted column must give back the starting matrix.
  const sorvenat::Svd removed = sorvenat::svd_delete(inserted, 2);
  EXPECT_LE(largest_difference(dense(removed), base), 1e-14);
  EXPECT_EQ(removed.r, 4);  // the triplets a 7-by-5 matrix can have (one of them 0)
  // The true rank is 3 again, yet the fourth triplet is kept with a value of rounding size:
  // without a rank argument small values are not cut off.
  EXPECT_LE(removed.s[3], 1e-14);

  const std::vector<double> b = {0.5, 0.0, -1.0, 2.0, 1.0};
  // The fourth argument caps the triplets kept at 2; the call below leaves it out and gets all 3 +
  // 1 = 4.
  const sorvenat::Svd updated = sorvenat::svd_update(a, x, b, 2);
  ASSERT_EQ(updated.r, 2);
  const sorvenat::Svd full = sorvenat::svd_update(a, x, b);
  ASSERT_EQ(full.r, 4);
  // No tolerance here: cutting the result to 2 triplets must not change the leading value by even
  // one rounding.
  EXPECT_EQ(updated.s[0], full.s[0]);
  // The reference is A + x b', formed entry by entry. The term has norm about 4.39 * 2.5 = 11
  // against 3 for A, and the tolerance below is 1e-13 rather than 1e-14.
  std::vector<double> sum = base;
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 7; ++i) sum[static_cast<std::size_t>(i + j * 7)] += x[i] * b[j];
  }
  EXPECT_LE(largest_difference(dense(full), sum), 1e-13);

  // A row, through the C function and its leading dimensions.
  std::vector<double> u_new(9 * 4, -7.0), s_new(4, -7.0), v_new(6 * 4, -7.0);
  // Starts at a value no count can have, so the 4 checked below must have been written by the
  // call.
  std::ptrdiff_t r_new = -1;
  const double row[] = {1.0, 2.0, 3.0, 4.0, 5.0};
  // Axis 0 with index 7 appends a row after the 7 existing ones, so U' has 8 rows in a leading
  // dimension of 9 and V' has 5 rows in one of 6. Rank 0 keeps all the triplets.
  ASSERT_EQ(sorvenat_svd_insert(7, 5, 3, a.u.data(), 7, a.s.data(), a.v.data(), 5, row, 0, 7, 0,
                                u_new.data(), 9, s_new.data(), v_new.data(), 6, &r_new),
            SORVENAT_OK);
  EXPECT_EQ(r_new, 4);
  // Offset 8 is row 8 of the first U' column, one past its 8 rows; v_new[5] is likewise one past
  // the 5 rows of V'.
  EXPECT_EQ(u_new[8], -7.0);  // rows beyond m' untouched
  EXPECT_EQ(v_new[5], -7.0);
}

// Outputs over the inputs (U' over U, s' over s, V' over V, with room for
// the added triplet) give the results of separate arrays.
TEST(CApiSvd, OutputsOverInputsGiveTheSeparateResults) {
  const sorvenat::Svd a = small_svd();
  const std::vector<double> x = {1.0, -2.0, 0.5, 0.25, 3.0, -1.0, 2.0};
  std::vector<double> u_apart(7 * 4), s_apart(4), v_apart(6 * 4);
  std::ptrdiff_t r_apart = 0;
  // Reference run: inputs and outputs in separate arrays, with the same insertion as the
  // overlapping call below.
  ASSERT_EQ(sorvenat_svd_insert(7, 5, 3, a.u.data(), 7, a.s.data(), a.v.data(), 5, x.data(), 1, 2,
                                0, u_apart.data(), 7, s_apart.data(), v_apart.data(), 6, &r_apart),
            SORVENAT_OK);
  // Sized for the result, not the input: 4 columns instead of 3, and 6 rows in V' after a column
  // is inserted.
  std::vector<double> u(7 * 4), s(4), v(6 * 4);
  std::copy(a.u.begin(), a.u.end(), u.begin());
  std::copy(a.s.begin(), a.s.end(), s.begin());
  for (int j = 0; j < 3; ++j) {
    // Column j moves from offset 5j to 6j, since input and output share one leading dimension when
    // they share the array. The sixth row is zero padding on input and becomes a real row of V'.
    std::copy_n(a.v.begin() + 5 * j, 5, v.begin() + 6 * j);  // V at ldv 6, as V' will be
  }
  std::ptrdiff_t r_new = 0;
  ASSERT_EQ(sorvenat_svd_insert(7, 5, 3, u.data(), 7, s.data(), v.data(), 6, x.data(), 1, 2, 0,
                                u.data(), 7, s.data(), v.data(), 6, &r_new),
            SORVENAT_OK);
  EXPECT_EQ(r_new, r_apart);
  // Compared with ==, without tolerance: overlap may not change the computation at all.
  EXPECT_EQ(u, u_apart);
  EXPECT_EQ(s, s_apart);
  EXPECT_EQ(v, v_apart);
}

// One call of a change with one argument spoiled.
struct Spoiled {
  // The callback gets its own SVD and x, which it may spoil in place, and passes on the given
  // r_new and s_new so the loop can check them after the refusal.
  const char* name;
  int expected;
  // A std::function, not a plain function pointer, because the NaN cases capture a variable and
  // such lambdas do not convert to a pointer.
  std::function<int(sorvenat::Svd&, std::vector<double>&, std::ptrdiff_t*, double*)> call;
};

// Inserts x into a, with the input leading dimensions taken from a.m and a.n, so a case that
// spoils m spoils ldu too. U' and V' go to static buffers shared by the calls and never inspected;
// 8 and 6 rows suffice for a column added to the 7-by-5 matrix.
int insert_call(const sorvenat::Svd& a, const double* x, int axis, std::ptrdiff_t index,
                std::ptrdiff_t rank, std::ptrdiff_t* r_new, double* s_new) {
  static std::vector<double> u_new(64), v_new(64);
  return sorvenat_svd_insert(a.m, a.n, a.r, a.u.data(), a.m, a.s.data(), a.v.data(), a.n, x, axis,
                             index, rank, u_new.data(), 8, s_new, v_new.data(), 6, r_new);
}

// Each case starts from valid data and spoils one thing, so the code returned can be tied to that
// fault.
TEST(CApiSvd, BadInputsGetTheirCodes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using A = sorvenat::Svd;
  using X = std::vector<double>;
  const Spoiled cases[] = {
      {"negative m", SORVENAT_INVALID_ARGUMENT,
       [](A& a, X& x, std::ptrdiff_t* r, double* s) {
         a.m = -1;
         return insert_call(a, x.data(), 1, 0, 0, r, s);
       }},
      {"r above min(m, n)", SORVENAT_INVALID_ARGUMENT,
       [](A& a, X& x, std::ptrdiff_t* r, double* s) {
         // min(7, 5) is 5, so 6 is impossible. The arrays still hold 3 columns, so the refusal has
         // to come before the entries are read.
         a.r = 6;
         return insert_call(a, x.data(), 1, 0, 0, r, s);
       }},
      {"axis 2", SORVENAT_INVALID_ARGUMENT,
       [](A& a, X& x, std::ptrdiff_t* r, double* s) {
         return insert_call(a, x.data(), 2, 0, 0, r, s);
       }},
      {"insert index beyond the end", SORVENAT_INDEX_OUT_OF_RANGE,
       [](A& a, X& x, std::ptrdiff_t* r, double* s) {
         // With 5 columns an insertion may go at 0 to 5, where 5 appends; 6 is the first bad
         // index.
         return insert_call(a, x.data(), 1, 6, 0, r, s);
       }},
      {"delete index n", SORVENAT_INDEX_OUT_OF_RANGE,
       [](A& a, X&, std::ptrdiff_t* r, double* s) {
         std::vector<double> u(64), v(64);
         // A deletion needs an existing column, 0 to 4, so index 5, which an insertion would
         // accept, is refused here.
         return sorvenat_svd_delete(a.m, a.n, a.r, a.u.data(), a.m, a.s.data(), a.v.data(), a.n, 1,
                                    5, 0, u.data(), 7, s, v.data(), 5, r);
       }},
      {"rank above the count", SORVENAT_RANK_OUT_OF_RANGE,
       [](A& a, X& x, std::ptrdiff_t* r, double* s) {
         // The insertion yields at most 3 + 1 = 4 triplets, so 5 is too many even though a 7-by-6
         // matrix could have 6.
         return insert_call(a, x.data(), 1, 0, 5, r, s);
       }},
      {"negative rank", SORVENAT_RANK_OUT_OF_RANGE,
       [](A& a, X& x, std::ptrdiff_t* r, double* s) {
         return insert_call(a, x.data(), 1, 0, -1, r, s);
       }},
      {"NULL x", SORVENAT_INPUT_UNREADABLE,
       [](A& a, X&, std::ptrdiff_t* r, double* s) {
         return insert_call(a, nullptr, 1, 0, 0, r, s);
       }},
      {"NaN in U", SORVENAT_NOT_FINITE,
       [nan](A& a, X& x, std::ptrdiff_t* r, double* s) {
         // A NaN also spoils the column's length, so this case fixes which code wins: not finite,
         // ahead of not orthonormal.
         a.u[3] = nan;
         return insert_call(a, x.data(), 1, 0, 0, r, s);
       }},
      {"NaN in x", SORVENAT_NOT_FINITE,
       [nan](A& a, X& x, std::ptrdiff_t* r, double* s) {
         // The last entry of x, which a scan stopping short of m would miss.
         x[6] = nan;
         return insert_call(a, x.data(), 1, 0, 0, r, s);
       }},
      {"negative s", SORVENAT_NEGATIVE_SINGULAR_VALUE,
       [](A& a, X& x, std::ptrdiff_t* r, double* s) {
         a.s[2] = -0.5;
         return insert_call(a, x.data(), 1, 0, 0, r, s);
       }},
      {"a column of U too long", SORVENAT_NOT_ORTHONORMAL,
       [](A& a, X& x, std::ptrdiff_t* r, double* s) {
         // 0.6 becomes 0.6006, so the column's length is about 1.00036: an error of a few parts in
         // ten thousand must already be caught.
         a.u[0] *= 1.001;
         return insert_call(a, x.data(), 1, 0, 0, r, s);
       }},
      {"two columns of V not orthogonal", SORVENAT_NOT_ORTHONORMAL,
       [](A& a, X& x, std::ptrdiff_t* r, double* s) {
         // V's columns e0, e1 and (e0 + e2)/sqrt(2): unit, the first and last
         // not orthogonal.
         // orthogonal.
         const double h = std::sqrt(0.5);
         // Offsets are row + 5 * column. Each length is 1, so a check of lengths alone would pass;
         // the product of columns 0 and 2 is about 0.707.
         a.v.assign(15, 0.0);
         a.v[0] = 1.0;
         a.v[1 + 5] = 1.0;
         a.v[0 + 10] = h;
         a.v[2 + 10] = h;
         return insert_call(a, x.data(), 1, 0, 0, r, s);
       }},
      {"a*b' beyond the doubles", SORVENAT_RANK_ONE_OVERFLOW,
       [](A& a, X&, std::ptrdiff_t* r, double* s) {
         // Every entry is finite, but 1e200 * 1e200 = 1e400 exceeds the largest double, about
         // 1.8e308; the fault lies in the product and has its own code.
         std::vector<double> u(64), v(64), big_a(7, 1e200), big_b(5, 1e200);
         return sorvenat_svd_update(a.m, a.n, a.r, a.u.data(), a.m, a.s.data(), a.v.data(), a.n,
                                    big_a.data(), big_b.data(), 0, u.data(), 7, s, v.data(), 5, r);
       }},
  };
  for (const Spoiled& c : cases) {
    // Fresh data per case, since the callbacks modify it.
    sorvenat::Svd a = small_svd();
    std::vector<double> x = {1.0, -2.0, 0.5, 0.25, 3.0, -1.0, 2.0};
    // 9 and -7 are markers: after a refusal the count must have been set to 0 while s_new keeps
    // its old value.
    std::ptrdiff_t r_new = 9;
    double s_new[8] = {-7.0, -7.0, -7.0, -7.0, -7.0, -7.0, -7.0, -7.0};
    EXPECT_EQ(c.call(a, x, &r_new, s_new), c.expected) << c.name;
    EXPECT_EQ(r_new, 0) << c.name;
    EXPECT_EQ(s_new[0], -7.0) << c.name;
  }
  // x is NULL as well, which alone gives SORVENAT_INPUT_UNREADABLE above; the missing output
  // pointers take precedence.
  EXPECT_EQ(insert_call(small_svd(), nullptr, 1, 0, 0, nullptr, nullptr),
            SORVENAT_INVALID_ARGUMENT);
}

TEST(CApiSvd, CppChecksTheShapesAndCarriesTheIdentifier) {
  const sorvenat::Svd a = small_svd();
  try {
    // x has 6 entries where a column needs 7. The C function receives a bare pointer and cannot
    // see this, so the check belongs to the C++ layer.
    sorvenat::svd_insert(a, std::vector<double>(6, 1.0));
    FAIL() << "no error";
  } catch (const sorvenat::Error& error) {
    EXPECT_STREQ(error.identifier(), "sorvenat:sizeMismatch");
  }
  try {
    // Index 9 is past the 5 columns; the exception must carry the identifier of the index fault.
    sorvenat::svd_delete(a, 9);
    FAIL() << "no error";
  } catch (const sorvenat::Error& error) {
    EXPECT_STREQ(error.identifier(), "sorvenat:indexOutOfRange");
  }
}

}  // namespace

namespace {

// The edges of the shapes: an empty SVD (r = 0) takes a rank-one term or a
// column; a one-column matrix loses its column; zero-by-zero gains one.
TEST(CApiSvd, EmptyAndOneColumnStarts) {
  sorvenat::Svd empty;
  empty.m = 3;
  empty.n = 2;
  const std::vector<double> a = {3.0, 0.0, 4.0};
  const std::vector<double> b = {0.0, 2.0};
  // The term alone is the matrix, so its one singular value is ||a|| ||b|| = 5 * 2 = 10.
  const sorvenat::Svd once = sorvenat::svd_update(empty, a, b);
  ASSERT_EQ(once.r, 1);
  EXPECT_NEAR(once.s[0], 10.0, 1e-14);
  // Two zero columns plus a give a 3-by-3 matrix of rank 1 with singular value ||a|| = 5.
  const sorvenat::Svd column = sorvenat::svd_insert(empty, a);
  ASSERT_EQ(column.r, 1);
  EXPECT_NEAR(column.s[0], 5.0, 1e-14);
  EXPECT_EQ(column.n, 3);

  // The unit column (0.6, 0, 0.8) times 5; deleting it leaves a 3-by-0 matrix, which has no
  // triplets.
  sorvenat::Svd single;
  single.m = 3;
  single.n = 1;
  single.r = 1;
  single.u = {0.6, 0.0, 0.8};
  single.s = {5.0};
  single.v = {1.0};
  const sorvenat::Svd none = sorvenat::svd_delete(single, 0);
  EXPECT_EQ(none.r, 0);
  EXPECT_EQ(none.n, 0);

  sorvenat::Svd nothing;
  // The new column has m = 0 entries: n grows to 1, but min(0, 1) = 0 triplets exist.
  const sorvenat::Svd first = sorvenat::svd_insert(nothing, std::vector<double>{}, 1);
  EXPECT_EQ(first.r, 0);
  EXPECT_EQ(first.n, 1);
}

// An orthonormal n-by-n basis, the reflection I - 2 u u'/u'u of a random u.
std::vector<double> reflection(std::ptrdiff_t n, std::mt19937_64& rng) {
  std::normal_distribution<double> normal;
  std::vector<double> u(static_cast<std::size_t>(n));
  double uu = 0.0;
  for (double& x : u) {
    x = normal(rng);
    // Gathers u'u, so dividing by it below makes up for u not being of unit length, with no square
    // root.
    uu += x * x;
  }
  std::vector<double> h(static_cast<std::size_t>(n * n));
  for (std::ptrdiff_t j = 0; j < n; ++j) {
    for (std::ptrdiff_t i = 0; i < n; ++i) {
      h[static_cast<std::size_t>(i + j * n)] =
          (i == j ? 1.0 : 0.0) -
          2.0 * u[static_cast<std::size_t>(i)] * u[static_cast<std::size_t>(j)] / uu;
    }
  }
  return h;
}

// The _with forms: the bits of the plain call for 1 and 4 threads on an SVD
// large enough for several; a negative count is refused with its message.
TEST(CApiSvd, ThreadsPerCallKeepTheBits) {
  const std::ptrdiff_t n = 400;
  std::mt19937_64 rng(5);
  sorvenat::Svd a;
  a.m = a.n = a.r = n;
  a.u = reflection(n, rng);
  a.v = reflection(n, rng);
  // Positive, distinct and descending, from 1 + 400/7 (about 58.1) down to 1 + 1/7.
  for (std::ptrdiff_t j = 0; j < n; ++j) a.s.push_back(1.0 + static_cast<double>(n - j) / 7.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  for (double& t : x) t = unit(rng);
  for (double& t : y) t = unit(rng);
  using Change = std::function<int(const sorvenat_options*, sorvenat::Svd&)>;
  // Shapes the output arrays for a result of the given size. The zero fill makes entries a call
  // leaves unwritten equal between runs; out.r is left alone for the call to set.
  const auto into = [&](sorvenat::Svd& out, std::ptrdiff_t m_new, std::ptrdiff_t n_new,
                        std::ptrdiff_t columns) {
    out.m = m_new;
    out.n = n_new;
    out.u.assign(static_cast<std::size_t>(m_new * columns), 0.0);
    out.v.assign(static_cast<std::size_t>(n_new * columns), 0.0);
    out.s.assign(static_cast<std::size_t>(columns), 0.0);
  };
  const Change changes[] = {
      [&](const sorvenat_options* o, sorvenat::Svd& out) {
        // The sizing must come before the call, because assign may move the storage whose data()
        // is passed. A square matrix of order n has at most n triplets, so no extra column is
        // needed.
        into(out, n, n, n);
        return sorvenat_svd_update_with(o, n, n, n, a.u.data(), n, a.s.data(), a.v.data(), n,
                                        x.data(), y.data(), 0, out.u.data(), n, out.s.data(),
                                        out.v.data(), n, &out.r);
      },
      [&](const sorvenat_options* o, sorvenat::Svd& out) {
        // n-by-(n + 1) still has at most n triplets; only V' gains a row, hence its leading
        // dimension n + 1.
        into(out, n, n + 1, n);
        return sorvenat_svd_insert_with(o, n, n, n, a.u.data(), n, a.s.data(), a.v.data(), n,
                                        x.data(), 1, 17, 0, out.u.data(), n, out.s.data(),
                                        out.v.data(), n + 1, &out.r);
      },
      [&](const sorvenat_options* o, sorvenat::Svd& out) {
        // Removing row 3 (axis 0) leaves min(n - 1, n) = n - 1 triplets.
        into(out, n - 1, n, n - 1);
        return sorvenat_svd_delete_with(o, n, n, n, a.u.data(), n, a.s.data(), a.v.data(), n, 0, 3,
                                        0, out.u.data(), n - 1, out.s.data(), out.v.data(), n,
                                        &out.r);
      },
  };
  using sorvenat::test::bits;
  for (std::size_t k = 0; k < std::size(changes); ++k) {
    sorvenat::Svd plain;
    // NULL options stand for the plain call, whose result is the reference for the thread counts
    // below.
    ASSERT_EQ(changes[k](nullptr, plain), SORVENAT_OK) << "change " << k;
    ASSERT_GT(plain.r, 0);
    for (const int threads : {1, 4}) {
      sorvenat_options options = SORVENAT_OPTIONS_DEFAULT;
      options.threads = threads;
      sorvenat::Svd own;
      ASSERT_EQ(changes[k](&options, own), SORVENAT_OK) << "change " << k;
      EXPECT_EQ(own.r, plain.r);
      EXPECT_EQ(bits(own.s), bits(plain.s)) << "change " << k << ", " << threads;
      EXPECT_EQ(bits(own.u), bits(plain.u)) << "change " << k << ", " << threads;
      EXPECT_EQ(bits(own.v), bits(plain.v)) << "change " << k << ", " << threads;
    }
    sorvenat_options negative = SORVENAT_OPTIONS_DEFAULT;
    negative.threads = -1;
    sorvenat::Svd refused;
    // The sizing helper does not touch r, so the 0 expected below can come only from the refused
    // call.
    refused.r = 99;
    EXPECT_EQ(changes[k](&negative, refused), SORVENAT_INVALID_ARGUMENT) << "change " << k;
    EXPECT_EQ(refused.r, 0);
    EXPECT_NE(std::string(sorvenat_error_message()).find("options->threads is -1"),
              std::string::npos)
        << sorvenat_error_message();
  }
  // The C++ calls take Options to the same functions.
  sorvenat::Svd plain;
  ASSERT_EQ(changes[0](nullptr, plain), SORVENAT_OK);
  // Rank 0 keeps all the triplets, as in the C call it is compared with.
  const sorvenat::Svd own = sorvenat::svd_update(a, x, y, 0, sorvenat::Options{.threads = 4});
  EXPECT_EQ(bits(own.s), bits(plain.s));
  EXPECT_EQ(bits(own.u), bits(plain.u));
  // Index, axis and rank are all valid here, which leaves the thread count of -3 as the cause of
  // the exception.
  EXPECT_THROW((void)sorvenat::svd_delete(a, 0, 1, 0, sorvenat::Options{.threads = -3}),
               sorvenat::Error);
}

}  // namespace
