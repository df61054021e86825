// Valid inputs at every scale through the module: no silent wrong answer, and
// few refusals, all of them sorvenat:outOfRange (or, where doubles cannot
// hold the answer, the rank-one and weight-range errors). The users'
// reproductions must be answered right; the random families
// (scale_families.h, a fixed seed) are drawn over the whole double range at
// the orders 1 to 50 and classified against the MPFR roots
// (module_outcome.h). The counts are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/reliability/family_checks.h"
#include "tests/reliability/scale_runs.h"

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

// The truth rounded to doubles, the best answer there can be: the MPFR roots
// and the unit eigenvectors formed from them.
Decomposition rounded_truth(const SecularReference& reference) {
  const int n = reference.order();
  Decomposition truth;
  for (int i = 0; i < n; ++i) {
    truth.lambda.push_back(reference.root(i));
    const std::vector<double> column = reference.eigenvector(i);
    truth.q.insert(truth.q.end(), column.begin(), column.end());
  }
  return truth;
}

// The instrument before the module: at every scale the distributions and
// the reproductions reach, the rounded truth meets the bounds (they ask
// nothing doubles cannot give).
TEST(ScaleVerdict, RoundedTruthIsRightAtEveryScale) {
  constexpr int kCases = 200;
  std::vector<SecularProblem> problems;
  for (const ScaleDistribution& distribution : scale_distributions()) {
    for (int i = 0; i < kCases; ++i) problems.push_back(scale_case(distribution, kSeed, i));
  }
  for (const HardCase& c : scale_reproductions()) problems.push_back(c.problem);
  for (const SecularProblem& problem : problems) {
    const SecularReference reference(problem, 256, 1);
    Figures figures;
    EXPECT_EQ(answer_fault(problem, reference, rounded_truth(reference), true, figures), "")
        << "batch: " << batch_line(problem);
  }
}

// ... and moved off its bounds it is wrong, named by what moved, at an
// ordinary scale and at 1e-300.
TEST(ScaleVerdict, NamesWhatIsWrong) {
  const SecularProblem problems[] = {
      {{0, 1, 2, 3}, {0.5, -0.5, 0.5, 0.5}, 1.0},
      {{0, 1e-300, 2e-300, 3e-300}, {0.5e-150, -0.5e-150, 0.5e-150, 0.5e-150}, 4.0}};
  for (const SecularProblem& problem : problems) {
    const SecularReference reference(problem, 256, 1);
    const Decomposition truth = rounded_truth(reference);
    // 100 units of eps ||A||: beyond every bound at n = 4, yet inside the
    // root's bracket.
    const double shift = 100 * 0x1p-53 * static_cast<double>(data_norm(problem));
    struct Change {
      const char* expected;
      void (*apply)(Decomposition&, double shift);
    };
    const Change changes[] = {
        {"largest root", [](Decomposition& a, double shift) { a.lambda[3] += shift; }},
        {"interior root", [](Decomposition& a, double shift) { a.lambda[1] += shift; }},
        {"not finite", [](Decomposition& a, double) { a.q[5] = NAN; }},
        {"not interlacing", [](Decomposition& a, double) { std::swap(a.lambda[1], a.lambda[2]); }},
        {"zero column", [](Decomposition& a, double) { std::fill_n(a.q.begin() + 8, 4, 0.0); }},
        {"vector residual",
         [](Decomposition& a, double) { std::copy_n(a.q.begin(), 4, a.q.begin() + 4); }},
        {"missing output", [](Decomposition& a, double) { a.q.pop_back(); }},
    };
    for (const Change& change : changes) {
      Decomposition answer = truth;
      change.apply(answer, shift);
      Figures figures;
      EXPECT_EQ(answer_fault(problem, reference, answer, true, figures), change.expected)
          << "batch: " << batch_line(problem);
    }
  }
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
