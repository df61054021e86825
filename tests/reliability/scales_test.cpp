// Valid inputs at every scale through the module: no silent wrong answer, and
// few refusals, all of them sorvenat:outOfRange (or, where doubles cannot
// hold the answer, the rank-one and weight-range errors). The users'
// reproductions must be answered right; the random families
// (scale_families.h, a fixed seed) are drawn over the whole double range at
// the orders 1 to 50 and classified against the MPFR roots
// (module_outcome.h). The counts are printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "family_checks.h"
#include "scale_runs.h"

namespace sorvenat::reliability {

void PrintTo(const HardCase& c, std::ostream* os) {
  *os << c.name;
}

namespace {

constexpr std::uint64_t kSeed = 0x5ca1e5ULL;
constexpr int kCasesPerDistribution = 2000;
// At most 3% of the valid inputs of any distribution may be refused.
constexpr double kRefusedFraction = 0.03;
// Wrong or badly refused cases listed in a failure message, at most.
constexpr int kListed = 8;

std::string describe(const Outcome& o) {
  return std::string(verdict_name(o.verdict)) + " (" + o.category + "): " + o.detail;
}

class ScaleReproductions : public ::testing::TestWithParam<HardCase> {};

TEST_P(ScaleReproductions, AnsweredRight) {
  const HardCase& c = GetParam();
  ASSERT_TRUE(answer_representable(c.problem));
  const Outcome outcome = classify_module_outcome(c.problem, 0);
  EXPECT_EQ(outcome.verdict, Verdict::kRight)
      << describe(outcome) << "\n  batch: " << batch_line(c.problem);
}

INSTANTIATE_TEST_SUITE_P(Users, ScaleReproductions, ::testing::ValuesIn(scale_reproductions()),
                         [](const ::testing::TestParamInfo<HardCase>& info) {
                           return test_name(info.param.name);
                         });

class ScaleFamilies : public ::testing::TestWithParam<int> {};

TEST_P(ScaleFamilies, NoWrongAnswerAndFewRefusals) {
  const ScaleDistribution distribution = scale_distributions()[GetParam()];
  const std::vector<ClassifiedCase> cases =
      classify_scale_cases(distribution, kSeed, kCasesPerDistribution);

  std::map<std::string, int> wrong, refused;
  int wrong_count = 0, refused_count = 0, right_count = 0, differ_count = 0;
  std::string wrong_list, refused_list;
  int bad_refusals = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Outcome& o = cases[i].outcome;
    const std::string line = "\n  #" + std::to_string(i) + " n " +
                             std::to_string(cases[i].problem.d.size()) + ": " + describe(o) +
                             "\n    batch: " + batch_line(cases[i].problem);
    if (o.values_differ) ++differ_count;
    switch (o.verdict) {
      case Verdict::kRight:
        ++right_count;
        break;
      case Verdict::kWrong:
        ++wrong[o.category];
        if (wrong_count++ < kListed) wrong_list += line;
        break;
      case Verdict::kRefused:
        ++refused[o.category];
        ++refused_count;
        if (!refusal_allowed(o) && bad_refusals++ < kListed) refused_list += line;
        break;
    }
  }
  std::printf("[ counts  ] %s: right %d, wrong %d, refused %d of %d%s\n", distribution.name.c_str(),
              right_count, wrong_count, refused_count, kCasesPerDistribution,
              differ_count ? (", eigenvalues of one and two outputs differ in " +
                              std::to_string(differ_count))
                                 .c_str()
                           : "");
  for (const auto& [category, count] : wrong) {
    std::printf("[ counts  ]   wrong   %-36s %d\n", category.c_str(), count);
  }
  for (const auto& [identifier, count] : refused) {
    std::printf("[ counts  ]   refused %-36s %d\n", identifier.c_str(), count);
  }
  std::fflush(stdout);

  EXPECT_EQ(wrong_count, 0) << "silent wrong answers, the first of them:" << wrong_list;
  EXPECT_EQ(bad_refusals, 0) << "refused with an identifier these data do not call for:"
                             << refused_list;
  EXPECT_LE(refused_count, kRefusedFraction * kCasesPerDistribution)
      << "refused more than " << 100 * kRefusedFraction << "% of valid inputs";
}

INSTANTIATE_TEST_SUITE_P(Random, ScaleFamilies,
                         ::testing::Range(0, static_cast<int>(scale_distributions().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return test_name(scale_distributions()[info.param].name);
                         });

}  // namespace
}  // namespace sorvenat::reliability
