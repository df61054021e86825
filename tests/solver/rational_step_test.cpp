// The three-pole step: start test, starting guess, flag reading, scaling of
// poles near the root, and repeatability across calls.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "solver/rational_step.h"
#include "solver/step_scaling.h"
#include "tools/batch/reference_routines.h"

namespace sorvenat {
namespace {

struct Model {
  double c;
  double poles[3];
  double weights[3];

  // g(0), the value the caller hands over as f_init.
  double value_at_zero() const {
    return c + weights[0] / poles[0] + weights[1] / poles[1] + weights[2] / poles[2];
  }
  Model scaled(double factor) const {
    Model m = *this;
    for (int k = 0; k < 3; ++k) {
      m.poles[k] *= factor;
      m.weights[k] *= factor;
    }
    return m;
  }
};

double step(const Model& m, index_t iter, bool origin_left, double f_init) {
  return rational_step(iter, origin_left, m.c, m.poles, m.weights, f_init);
}
double step(const Model& m, index_t iter, bool origin_left) {
  return step(m, iter, origin_left, m.value_at_zero());
}

// Zero between p2 = -0.5 and p3 = 1.5 (origin on the left pole's side).
const Model kLeft = {0.2, {-2.0, -0.5, 1.5}, {0.3, 0.4, 0.5}};
// Zero between p1 = -1 and p2 = 0.25.
const Model kRight = {-0.3, {-1.0, 0.25, 3.0}, {0.6, 0.2, 0.3}};

double g(const Model& m, double x) {
  return m.c + m.weights[0] / (m.poles[0] - x) + m.weights[1] / (m.poles[1] - x) +
         m.weights[2] / (m.poles[2] - x);
}

TEST(RationalStep, FindsTheZeroInsideTheBracket) {
  for (index_t iter : {2, 3}) {
    const double left = step(kLeft, iter, true);
    EXPECT_GT(left, kLeft.poles[1]);
    EXPECT_LT(left, kLeft.poles[2]);
    EXPECT_NEAR(g(kLeft, left), 0.0, 1e-15);

    const double right = step(kRight, iter, false);
    EXPECT_GT(right, kRight.poles[0]);
    EXPECT_LT(right, kRight.poles[1]);
    EXPECT_NEAR(g(kRight, right), 0.0, 1e-15);
  }
}

TEST(RationalStep, ZeroValueAtStartMakesNoCorrection) {
  for (index_t iter : {-1, 0, 2, 3, 9}) {
    const double eta = step(kLeft, iter, true, 0.0);
    EXPECT_EQ(eta, 0.0) << "iter " << iter;
  }
}

// The by-address form of the reference cases reads its logical flag by the
// lowest bit.
TEST(RationalStep, OriginFlagIsReadByItsLowestBit) {
  const auto by_address = [](const Model& m, index_t iter, reference::logical_t flag) {
    const double f_init = m.value_at_zero();
    double eta = 12345.0;
    reference::rational_step(&iter, &flag, &m.c, m.poles, m.weights, &f_init, &eta);
    return eta;
  };
  for (const Model& m : {kLeft, kRight}) {
    EXPECT_EQ(by_address(m, 3, -1), step(m, 3, true));
    EXPECT_EQ(by_address(m, 3, 1), step(m, 3, true));
    EXPECT_EQ(by_address(m, 3, 0), step(m, 3, false));
    EXPECT_EQ(by_address(m, 3, 2), step(m, 3, false));
    EXPECT_EQ(by_address(m, 2, 3), by_address(m, 2, -1));
  }
}

// Only iter = 2 reads c and tries a starting guess; every other value starts
// from 0. A guess that is not strictly better than 0 is dropped, which makes
// the call identical to one that never tried.
TEST(RationalStep, StartingGuessOnlyForIterTwo) {
  Model other_c = kLeft;
  other_c.c = 99.0;
  const double f_init = kLeft.value_at_zero();
  for (index_t iter : {-1, 0, 1, 3, 30}) {
    EXPECT_EQ(step(kLeft, iter, true), step(kLeft, 3, true)) << iter;
    EXPECT_EQ(step(other_c, iter, true, f_init), step(kLeft, 3, true)) << iter;
  }
  // A guess is kept only when the model is strictly smaller there than at 0.
  // Against a tiny f_init every guess loses and the call starts from 0.
  for (double tiny : {1e-300, 0x1p-1074}) {
    EXPECT_EQ(step(kLeft, 2, true, tiny), step(kLeft, 3, true, tiny));
    EXPECT_EQ(step(kRight, 2, false, -tiny), step(kRight, 3, false, -tiny));
  }
}

TEST(RationalStep, RepeatedCallsGiveIdenticalBits) {
  const double first = step(kRight, 2, false);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(step(kRight, 2, false), first);
}

// A zero within 2^-340 of a bracketing pole: unscaled, the terms w/(p - x)^3
// of the second derivative overflow. The step must equal, exactly, 2^-340
// (or 2^-680) times the step of the same model blown up by the inverse
// factor, because the scaling it applies is exact.
TEST(RationalStep, PolesCloseToTheStartAreScaledExactly) {
  struct Case {
    double dist;
    double back;  // expected scale-back factor, or 0 for no scaling
  };
  const double s = std::ldexp(1.0, -340);
  const double s2 = std::ldexp(1.0, -680);
  for (const Case c : {Case{s, s}, Case{s / 3.0, s}, Case{std::nextafter(s2, 1.0), s}, Case{s2, s2},
                       Case{s2 / 5.0, s2}}) {
    SCOPED_TRACE(::testing::Message() << "dist = " << c.dist);
    // Zero between p1 = -dist and p2, a few times dist above 0.
    const Model m = {0.5, {-c.dist, 1.0, 2.0}, {16.0 * c.dist, 1.0, 1.0}};
    const double f_init = m.value_at_zero();
    const double eta = step(m, 3, false, f_init);
    const double blown_up = step(m.scaled(1.0 / c.back), 3, false, f_init);
    EXPECT_EQ(eta, blown_up * c.back);
    EXPECT_GT(eta, 0.0);
    EXPECT_LT(eta, 16.0 * c.dist);
  }
}

// Just above 2^-340 nothing is scaled: with weights of order one the model's
// second derivative overflows and the iteration cannot use it, where the
// scaled twin at exactly 2^-340 can.
TEST(RationalStep, NoScalingJustAboveTheThreshold) {
  const double s = std::ldexp(1.0, -340);
  const auto model = [](double dist) { return Model{0.5, {-dist, 1.0, 2.0}, {64.0, 1.0, 1.0}}; };
  const Model at = model(s);
  const Model above = model(std::nextafter(s, 1.0));
  const double eta_at = step(at, 3, false);
  EXPECT_EQ(eta_at, step(at.scaled(1.0 / s), 3, false, at.value_at_zero()) * s);
  const double eta_above = step(above, 3, false);
  EXPECT_NE(eta_above, step(above.scaled(1.0 / s), 3, false, above.value_at_zero()) * s);
}

// The scale factors are compile-time constants now; they were computed by
// the first call, as below (a third of ln(2^-1022) / ln 2, truncated; 2.0
// raised to it by repeated squaring, then the reciprocal and the squares).
// The same computation on this build gives the same bits.
TEST(RationalStep, ScaleConstantsAreThoseTheRunTimeComputationGave) {
  const int k = static_cast<int>((-708.3964185322641 / std::log(2.0)) / 3.0);
  EXPECT_EQ(k, kStepScaleExponent);
  double power = 1.0;
  double base = 2.0;
  for (unsigned m = static_cast<unsigned>(-k); m != 0; m >>= 1) {
    if (m & 1u) power = power * base;
    base = base * base;
  }
  const double s = 1.0 / power;
  const double inv_s = 1.0 / s;
  const struct {
    const char* name;
    double computed;
    double constant;
  } cases[] = {{"s", s, kStepScale},
               {"1/s", inv_s, kStepScaleInverse},
               {"s^2", s * s, kStepScaleSquared},
               {"1/s^2", inv_s * inv_s, kStepScaleSquaredInverse}};
  for (const auto& c : cases) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(c.computed), std::bit_cast<std::uint64_t>(c.constant))
        << c.name;
  }
}

}  // namespace
}  // namespace sorvenat
