// The hard families through the driver: every result finite and interlacing,
// eigenvalues within 32 eps (max|d| + rho) of the high-precision roots, and
// the normalised eigenvectors orthogonal with small residuals (10 n eps).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "direct_solver.h"
#include "family_checks.h"

namespace sorvenat::reliability {
namespace {

class DriverFamilies : public ::testing::TestWithParam<int> {};

TEST_P(DriverFamilies, MeetTheAccuracyBounds) {
  const Family family = all_families()[GetParam()];
  check_family(family, solve_with_driver, "driver");
}

INSTANTIATE_TEST_SUITE_P(All, DriverFamilies, ::testing::Range(0, family_count()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return family_test_name(info.param);
                         });

}  // namespace
}  // namespace sorvenat::reliability
