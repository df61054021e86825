// The power-of-two scale factors of the three-pole step (rational_step.cpp).
//
// When the zero of the model lies within s of a bracketing pole, the terms
// w/(q - x)^2 and w/(q - x)^3 of its derivatives overflow (or, for weights
// as small as the distances, lose everything to underflow). The step then
// multiplies poles, weights and x by 1/s, or by 1/s^2 within s^2 of the
// pole, and the zero it finds by s or s^2 on the way back. Powers of two
// make both ways exact.
//
// s is 2 to a third of the exponent of the smallest normal double,
// truncated toward zero: trunc(-1022/3) = -340. Working a third of the way
// down to underflow leaves room for the cubes of the scaled distances.
// (Rounding toward minus infinity would give -341; the truncation is the
// one the reference vectors hold.) The values were once computed at run
// time, as trunc((ln(2^-1022) / ln 2) / 3) and 2.0 raised to that integer
// power; tests/solver/rational_step_test.cpp repeats that computation and
// finds these bits.
#pragma once

namespace sorvenat {

inline constexpr int kStepScaleExponent = -340;
static_assert(kStepScaleExponent == -1022 / 3, "a third of the smallest normal exponent");

inline constexpr double kStepScale = 0x1p-340;               // s: threshold and scale-back
inline constexpr double kStepScaleInverse = 0x1p340;         // 1/s: the moderate factor
inline constexpr double kStepScaleSquared = 0x1p-680;        // s^2: threshold and scale-back
inline constexpr double kStepScaleSquaredInverse = 0x1p680;  // 1/s^2: the strong factor

// The relations the run-time computation formed them by, exact in binary.
static_assert(kStepScaleInverse == 1.0 / kStepScale);
static_assert(kStepScaleSquared == kStepScale * kStepScale);
static_assert(kStepScaleSquaredInverse == kStepScaleInverse * kStepScaleInverse);
static_assert(kStepScale * kStepScaleInverse == 1.0);

}  // namespace sorvenat
