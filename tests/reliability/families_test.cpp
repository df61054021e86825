// The hard families through the driver and through the module file in the
// stand-in host: every result finite and interlacing, eigenvalues within
// 32 eps (max|d| + rho) of the high-precision roots, and the normalised
// eigenvectors orthogonal with small residuals (10 n eps). Every case has
// sum z_j^2 <= 1, so the module must hand back the driver's results bit for
// bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tests/reliability/direct_solver.h"
#include "tests/reliability/family_checks.h"
#include "tests/reliability/module_solver.h"

namespace sorvenat::reliability {
namespace {

class HardFamilies : public ::testing::TestWithParam<int> {};

TEST_P(HardFamilies, MeetTheAccuracyBounds) {
  const Family family = all_families()[GetParam()];
  check_family(family, {{"driver", solve_with_driver}, {"module", solve_with_module}});
}

INSTANTIATE_TEST_SUITE_P(All, HardFamilies, ::testing::Range(0, family_count()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return family_test_name(info.param);
                         });

}  // namespace
}  // namespace sorvenat::reliability
