// Every bad input gets its code, and the code's identifier is the one the
// MATLAB function raises for the same data (sorvenat_eig_accurate's that of
// sorvenat_eig(d, z, rho, 'accurate')) (the module is called on them
// too); the inputs are only read, lambda comes back NaN, and a Q the checks
// refused is not touched.
#include <sorvenat/sorvenat.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/capi/capi_fixture.h"
#include "tests/capi/failing_allocations.h"

namespace sorvenat::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kUntouched = -7.25;

enum Functions : unsigned { kExact = 1, kEig = 2, kBoth = 3 };

// Bad data: for the functions in `functions`, the code; the data are the
// module's as well unless `c_only` (pointers, negative orders and leading
// dimensions have no MATLAB form).
struct BadCall {
  const char* name = "";
  unsigned functions = kBoth;
  std::ptrdiff_t n = 3;
  std::vector<double> d = {0.0, 1.0, 2.0};
  std::vector<double> z = {0.5, 0.5, 0.5};
  double rho = 1.0;
  bool vectors = false;
  int code = SORVENAT_OK;
  const char* identifier = "";
  bool c_only = false;
  bool null_d = false, null_z = false, null_lambda = false;
  std::ptrdiff_t ldq = -1;  // -1: max(1, n)
};

// Data that the MATLAB functions take as well.
BadCall bad_data(const char* name, unsigned functions, std::vector<double> d, std::vector<double> z,
                 double rho, bool vectors, int code, const char* identifier) {
  BadCall call;
  call.name = name;
  call.functions = functions;
  call.n = static_cast<std::ptrdiff_t>(d.size());
  call.d = std::move(d);
  call.z = std::move(z);
  call.rho = rho;
  call.vectors = vectors;
  call.code = code;
  call.identifier = identifier;
  return call;
}

// The C form alone gets wrong: order 3 of sound data, changed by `change`.
template <class Change>
BadCall misuse(const char* name, bool vectors, int code, const char* identifier, Change change) {
  BadCall call;
  call.name = name;
  call.vectors = vectors;
  call.code = code;
  call.identifier = identifier;
  call.c_only = true;
  change(call);
  return call;
}

std::vector<BadCall> bad_calls() {
  const std::vector<double> d = {0.0, 1.0, 2.0};
  const std::vector<double> z = {0.5, 0.5, 0.5};
  const std::vector<double> huge = {1e200, 1e200, 1e200};
  constexpr int kNotFinite = SORVENAT_NOT_FINITE;
  constexpr int kInvalid = SORVENAT_INVALID_ARGUMENT;
  constexpr int kUnreadable = SORVENAT_INPUT_UNREADABLE;
  const char* not_finite = "sorvenat:notFinite";
  const char* invalid = "sorvenat:invalidArgument";
  const char* unreadable = "sorvenat:inputUnreadable";
  std::vector<BadCall> calls = {
      bad_data("NaN in d", kBoth, {0.0, kNaN, 2.0}, z, 1.0, false, kNotFinite, not_finite),
      bad_data("Inf in z", kBoth, d, {0.5, 0.5, -kInf}, 1.0, true, kNotFinite, not_finite),
      bad_data("NaN rho", kBoth, d, z, kNaN, true, kNotFinite, not_finite),
      // Finiteness is checked before the order of d.
      bad_data("descending d with an Inf", kExact, {2.0, 1.0, kInf}, z, 1.0, false, kNotFinite,
               not_finite),
      bad_data("repeated d", kExact, {0.0, 1.0, 1.0}, z, 1.0, false, SORVENAT_D_NOT_ASCENDING,
               "sorvenat:dNotAscending"),
      bad_data("-0 after +0", kExact, {0.0, -0.0}, {0.5, 0.5}, 1.0, true, SORVENAT_D_NOT_ASCENDING,
               "sorvenat:dNotAscending"),
      bad_data("rho zero", kExact, d, z, 0.0, false, SORVENAT_RHO_NOT_POSITIVE,
               "sorvenat:rhoNotPositive"),
      // The sign of rho is checked before the size of the rank-one term.
      bad_data("rho negative and huge z", kExact, d, huge, -1.0, true, SORVENAT_RHO_NOT_POSITIVE,
               "sorvenat:rhoNotPositive"),
      bad_data("rho negative and huge z", kEig, d, huge, -1.0, true, SORVENAT_RANK_ONE_OVERFLOW,
               "sorvenat:rankOneOverflow"),
      bad_data("zero weight", kExact, d, {0.5, -0.0, 0.5}, 1.0, true, SORVENAT_ZERO_WEIGHT,
               "sorvenat:zeroWeight"),
      bad_data("rank-one term overflows", kBoth, d, huge, 1.0, false, SORVENAT_RANK_ONE_OVERFLOW,
               "sorvenat:rankOneOverflow"),
      misuse("negative order", false, kInvalid, invalid, [](BadCall& c) { c.n = -1; }),
      misuse("null lambda", false, kInvalid, invalid, [](BadCall& c) { c.null_lambda = true; }),
      misuse("ldq below n", true, kInvalid, invalid, [](BadCall& c) { c.ldq = 2; }),
      // As the MATLAB function calls a Q too large to make.
      misuse("Q beyond the address space", true, SORVENAT_ORDER_TOO_LARGE, "sorvenat:orderTooLarge",
             [](BadCall& c) { c.ldq = std::numeric_limits<std::ptrdiff_t>::max() / 4; }),
      misuse("ldq 0 at order 0", true, kInvalid, invalid,
             [](BadCall& c) {
               c.n = 0;
               c.d.clear();
               c.z.clear();
               c.ldq = 0;
             }),
      misuse("null d", false, kUnreadable, unreadable, [](BadCall& c) { c.null_d = true; }),
      misuse("null z", true, kUnreadable, unreadable, [](BadCall& c) { c.null_z = true; }),
      // Argument faults come before the values: a NaN behind a null lambda.
      misuse("null lambda and NaN", false, kInvalid, invalid,
             [](BadCall& c) {
               c.d[0] = kNaN;
               c.null_lambda = true;
             }),
  };
  // Eigenvectors above the order every door admits (no Q of that size is
  // made or touched); finiteness comes first.
  std::vector<double> large(46341);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<double>(i);
  const std::vector<double> weights(large.size(), 1e-3);
  calls.push_back(bad_data("eigenvectors at n = 46341", kBoth, large, weights, 1.0, true,
                           SORVENAT_ORDER_TOO_LARGE, "sorvenat:orderTooLarge"));
  large.back() = kNaN;
  calls.push_back(bad_data("eigenvectors at n = 46341, a NaN in d", kBoth, large, weights, 1.0,
                           true, kNotFinite, not_finite));
  return calls;
}

bool all_nan(const std::vector<double>& x) {
  for (const double v : x) {
    if (!std::isnan(v)) return false;
  }
  return true;
}

// The C function under test, and the module call on the same data.
enum class Door { kExact, kEig, kEigAccurate };

// A C message with its elements counted from 1, as the MATLAB functions
// count them: z[1] -> z(2), d[0..n-1] -> d(1..n), and the scalar rho as the
// first element of its array, rho(1).
std::string counted_from_one(std::string text) {
  for (std::size_t at; (at = text.find("[0..n-1]")) != std::string::npos;) {
    text.replace(at, 8, "(1..n)");
  }
  if (text.rfind("rho is", 0) == 0) text.replace(0, 3, "rho(1)");
  // name[k] -> name(k + 1), for a name of letters, digits and underscores.
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('[', i);
    const std::size_t close = open == std::string::npos ? open : text.find(']', open);
    const bool named =
        open != std::string::npos && open > 0 &&
        (std::isalnum(static_cast<unsigned char>(text[open - 1])) || text[open - 1] == '_');
    const std::string digits =
        close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
    const bool index =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
    if (!named || !index) {
      const std::size_t stop = open == std::string::npos ? text.size() : open + 1;
      out.append(text, i, stop - i);
      i = stop;
      continue;
    }
    out.append(text, i, open - i);
    out += "(" + std::to_string(std::stoll(digits) + 1) + ")";
    i = close + 1;
  }
  return out;
}

// The codes whose message both doors write from one text (contract/
// fault_messages.h) for the same data.
bool shared_text(int code) {
  return code == SORVENAT_NOT_FINITE || code == SORVENAT_D_NOT_ASCENDING ||
         code == SORVENAT_RHO_NOT_POSITIVE || code == SORVENAT_ZERO_WEIGHT ||
         code == SORVENAT_RANK_ONE_OVERFLOW;
}

void expect_call(const BadCall& bad, Door door) {
  const std::vector<double> d = bad.d;
  const std::vector<double> z = bad.z;
  std::vector<double> lambda(bad.d.size(), kUntouched);
  double q_cell = kUntouched;  // never written: every case is refused by the checks
  const std::ptrdiff_t ldq = bad.ldq >= 0 ? bad.ldq : (bad.n > 1 ? bad.n : 1);
  const auto f = door == Door::kExact ? sorvenat_exact
                 : door == Door::kEig ? sorvenat_eig
                                      : sorvenat_eig_accurate;
  const int code =
      f(bad.n, bad.null_d ? nullptr : d.data(), bad.null_z ? nullptr : z.data(), bad.rho,
        bad.null_lambda ? nullptr : lambda.data(), bad.vectors ? &q_cell : nullptr, ldq);
  EXPECT_EQ(code, bad.code);
  EXPECT_STREQ(sorvenat_error_id(code), bad.identifier);
  const std::string message = sorvenat_error_message();
  EXPECT_NE(message.find("; expected "), std::string::npos) << message;
  EXPECT_EQ(bits(d), bits(bad.d));
  EXPECT_EQ(bits(z), bits(bad.z));
  if (bad.n >= 0 && !bad.null_lambda) {
    EXPECT_TRUE(all_nan(lambda));
  } else {
    EXPECT_EQ(bits(lambda), bits(std::vector<double>(lambda.size(), kUntouched)));
  }
  EXPECT_EQ(q_cell, kUntouched);
  if (bad.c_only) return;
  const int nlhs = bad.vectors ? 2 : 1;
  const CallResult module = door == Door::kExact ? call_sorvenat(nlhs, bad.d, bad.z, bad.rho)
                            : door == Door::kEig
                                ? call_sorvenat_eig(nlhs, bad.d, bad.z, bad.rho)
                                : call_sorvenat_eig_accurate(nlhs, bad.d, bad.z, bad.rho);
  EXPECT_TRUE(module.raised);
  EXPECT_EQ(module.identifier, bad.identifier);
  if (shared_text(code)) {
    EXPECT_EQ(counted_from_one(message), module.message);
  }
}

TEST(CApiErrors, EveryBadInputHasTheIdentifierOfTheMatlabFunction) {
  for (const BadCall& bad : bad_calls()) {
    if ((bad.functions & kExact) != 0) {
      SCOPED_TRACE(std::string("sorvenat_exact: ") + bad.name);
      expect_call(bad, Door::kExact);
    }
    // The option changes none of the checks.
    if ((bad.functions & kEig) != 0) {
      SCOPED_TRACE(std::string("sorvenat_eig: ") + bad.name);
      expect_call(bad, Door::kEig);
      SCOPED_TRACE(std::string("sorvenat_eig_accurate: ") + bad.name);
      expect_call(bad, Door::kEigAccurate);
    }
  }
}

// What the sorvenat_eig data may be and sorvenat_exact's may not: repeats,
// any order, zero weights, rho <= 0.
TEST(CApiErrors, EigTakesWhatExactRefuses) {
  const std::vector<double> d = {2.0, 1.0, 1.0};
  const std::vector<double> z = {0.5, 0.0, 0.5};
  std::vector<double> lambda(3), q(9);
  EXPECT_EQ(sorvenat_exact(3, d.data(), z.data(), -1.0, lambda.data(), q.data(), 3),
            SORVENAT_D_NOT_ASCENDING);
  EXPECT_EQ(sorvenat_eig(3, d.data(), z.data(), -1.0, lambda.data(), q.data(), 3), SORVENAT_OK);
  EXPECT_FALSE(all_nan(lambda));
  // Order 0 needs no arrays at all.
  EXPECT_EQ(sorvenat_eig(0, nullptr, nullptr, 1.0, nullptr, nullptr, 0), SORVENAT_OK);
  EXPECT_EQ(sorvenat_exact(0, nullptr, nullptr, 1.0, nullptr, nullptr, 0), SORVENAT_OK);
}

// Memory that runs out inside the call is a code, not an exception: lambda
// and Q come back NaN, and the next call succeeds.
TEST(CApiErrors, MemoryRunningOutIsACode) {
  if (!FailingAllocations::in_effect()) GTEST_SKIP() << "operator new is not this program's";
  const std::vector<double> d = {0.0, 1.0, 2.0, 3.0, 4.0};
  const std::vector<double> z = {0.4, 0.4, 0.4, 0.4, 0.4};
  using CFunction = int (*)(std::ptrdiff_t, const double*, const double*, double, double*, double*,
                            std::ptrdiff_t);
  const std::pair<const char*, CFunction> functions[] = {
      {"sorvenat_exact", sorvenat_exact},
      {"sorvenat_eig", sorvenat_eig},
      {"sorvenat_eig_accurate", sorvenat_eig_accurate}};
  for (const auto& [name, f] : functions) {
    SCOPED_TRACE(name);
    std::vector<double> lambda(5, kUntouched), q(25, kUntouched);
    int code = 0;
    {
      const FailingAllocations failing;
      code = f(5, d.data(), z.data(), 1.0, lambda.data(), q.data(), 5);
    }
    EXPECT_EQ(code, SORVENAT_OUT_OF_MEMORY);
    EXPECT_STREQ(sorvenat_error_id(code), "sorvenat:outOfMemory");
    EXPECT_STREQ(sorvenat_error_message(),
                 "Memory ran out during the call; expected a smaller problem or more free "
                 "memory.");
    EXPECT_TRUE(all_nan(lambda));
    EXPECT_TRUE(all_nan(q));
    EXPECT_EQ(f(5, d.data(), z.data(), 1.0, lambda.data(), q.data(), 5), SORVENAT_OK);
  }
}

// The message: the text of the thread's last call, "" once a call
// succeeds; another thread's calls leave it alone.
TEST(CApiErrors, MessageOfTheThreadsLastCall) {
  const std::vector<double> d = {0.0, 1.0, 1.0};
  const std::vector<double> z = {0.5, kNaN, 0.5};
  std::vector<double> lambda(3);
  ASSERT_EQ(sorvenat_eig(3, d.data(), z.data(), 1.0, lambda.data(), nullptr, 1),
            SORVENAT_NOT_FINITE);
  const std::string expected =
      "z[1] is NaN; expected finite values in d[0..n-1], z[0..n-1] and rho.";
  EXPECT_EQ(sorvenat_error_message(), expected);
  std::string other_thread;
  std::thread([&] {
    const std::vector<double> good = {0.5, 0.5, 0.5};
    std::vector<double> values(3);
    EXPECT_EQ(sorvenat_eig(3, d.data(), good.data(), 1.0, values.data(), nullptr, 1), SORVENAT_OK);
    other_thread = sorvenat_error_message();
  }).join();
  EXPECT_EQ(other_thread, "");
  EXPECT_EQ(sorvenat_error_message(), expected);
  const std::vector<double> weights = {0.5, 0.5, 0.5};
  EXPECT_EQ(sorvenat_exact(3, d.data(), weights.data(), 1.0, lambda.data(), nullptr, 1),
            SORVENAT_D_NOT_ASCENDING);
  EXPECT_STREQ(sorvenat_error_message(),
               "d[2] = 1 is not greater than d[1] = 1; expected d strictly ascending.");
  EXPECT_EQ(sorvenat_eig(-1, d.data(), z.data(), 1.0, lambda.data(), nullptr, 1),
            SORVENAT_INVALID_ARGUMENT);
  EXPECT_STREQ(sorvenat_error_message(), "n = -1; expected n >= 0.");
  EXPECT_EQ(sorvenat_eig(0, nullptr, nullptr, 1.0, nullptr, nullptr, 1), SORVENAT_OK);
  EXPECT_STREQ(sorvenat_error_message(), "");
}

// The header's version macros are the library's.
TEST(CApiErrors, VersionOfHeaderAndLibrary) {
  const std::string expected = std::to_string(SORVENAT_VERSION_MAJOR) + "." +
                               std::to_string(SORVENAT_VERSION_MINOR) + "." +
                               std::to_string(SORVENAT_VERSION_PATCH);
  EXPECT_EQ(sorvenat_version(), expected);
}

TEST(CApiErrors, IdentifiersOfCodesThatAreNone) {
  EXPECT_STREQ(sorvenat_error_id(SORVENAT_OK), "");
  EXPECT_STREQ(sorvenat_error_id(-1), "sorvenat:unknownCode");
  EXPECT_STREQ(sorvenat_error_id(SORVENAT_INTERNAL_ERROR + 1000), "sorvenat:unknownCode");
}

}  // namespace
}  // namespace sorvenat::test
