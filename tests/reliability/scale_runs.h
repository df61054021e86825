// The scale distributions through the module, many cases at a time, and the
// cases in the form sorvenat-run --batch reads, to follow one up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/reliability/module_outcome.h"
#include "tests/reliability/scale_families.h"

namespace sorvenat::reliability {

struct ClassifiedCase {
  SecularProblem problem;
  Outcome outcome;
};

// Cases 0..count-1 of the distribution under `seed` (scale_case), each
// classified by classify_module_outcome, over `threads` workers (0: up to 8);
// the module calls themselves go one at a time.
std::vector<ClassifiedCase> classify_scale_cases(const ScaleDistribution& distribution,
                                                 std::uint64_t seed, std::size_t count,
                                                 unsigned threads = 0);

// "2 N RHO D_1..D_N Z_1..Z_N", every double as the hex digits of its bits.
std::string batch_line(const SecularProblem& problem);

// The inverse of batch_line, for any NLHS; a leading "batch:" is skipped.
// False for a malformed line.
bool parse_batch_line(const std::string& line, SecularProblem& problem);

}  // namespace sorvenat::reliability
