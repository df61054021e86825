// The power-of-two scale factors of the three-pole step (rational_step.cpp):
// within s = 2^-340 of a bracketing pole the model's derivative terms would
// overflow or underflow, so the step works on poles, weights and x times 1/s
// (or 1/s^2) and scales its zero back exactly. s is 2 to a third of the
// smallest normal exponent, truncated toward zero; see docs/numerics.md,
// "The three-pole model".
#pragma once

namespace sorvenat {

inline constexpr int kStepScaleExponent = -340;
static_assert(kStepScaleExponent == -1022 / 3, "a third of the smallest normal exponent");

inline constexpr double kStepScale = 0x1p-340;               // s: threshold and scale-back
inline constexpr double kStepScaleInverse = 0x1p340;         // 1/s: the moderate factor
inline constexpr double kStepScaleSquared = 0x1p-680;        // s^2: threshold and scale-back
inline constexpr double kStepScaleSquaredInverse = 0x1p680;  // 1/s^2: the strong factor

// Their relations, exact in binary.
static_assert(kStepScaleInverse == 1.0 / kStepScale);
static_assert(kStepScaleSquared == kStepScale * kStepScale);
static_assert(kStepScaleSquaredInverse == kStepScaleInverse * kStepScaleInverse);
static_assert(kStepScale * kStepScaleInverse == 1.0);

}  // namespace sorvenat
