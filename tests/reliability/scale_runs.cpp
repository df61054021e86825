/*
 * Classifies numbered scale cases on several threads, and turns a problem into a batch line and
 * back. The workers share one counter and one result vector, and batch_line and parse_batch_line
 * must agree on the order of the fields.
 */
#include "tests/reliability/scale_runs.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "tools/common/hex_double.h"

namespace sorvenat::reliability {

std::vector<ClassifiedCase> classify_scale_cases(const ScaleDistribution& distribution,
                                                 std::uint64_t seed, std::size_t count,
                                                 unsigned threads) {
  if (threads == 0) threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<ClassifiedCase> cases(count);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // Each index is claimed once, and a worker writes only to the elements it claimed in a vector
    // sized beforehand, so the results need no lock.
    for (std::size_t i = next++; i < cases.size(); i = next++) {
      cases[i].problem = scale_case(distribution, seed, i);
      cases[i].outcome = classify_module_outcome(cases[i].problem);
    }
  };
  std::vector<std::thread> pool;
  for (unsigned w = 1; w < threads; ++w) pool.emplace_back(work);
  work();
  for (auto& thread : pool) thread.join();
  return cases;
}

std::string batch_line(const SecularProblem& p) {
  return "2 " + std::to_string(p.d.size()) + " " + textio::format_hex_double(p.rho) + " " +
         textio::format_hex_list(p.d.data(), p.d.size()) + " " +
         textio::format_hex_list(p.z.data(), p.z.size());
}

bool parse_batch_line(const std::string& line, SecularProblem& problem) {
  std::vector<std::string_view> fields = textio::input_fields(line);
  if (!fields.empty() && fields.front() == "batch:") fields.erase(fields.begin());
  if (fields.size() < 3) return false;
  const long n = std::strtol(std::string(fields[1]).c_str(), nullptr, 10);
  // Order 2 needs 7 fields: NLHS, N, rho, two poles and two weights.
  if (n < 1 || fields.size() != 3 + 2 * static_cast<std::size_t>(n)) return false;
  std::vector<double> values;
  for (std::size_t k = 2; k < fields.size(); ++k) {
    const auto x = textio::parse_hex_double(fields[k]);
    if (!x) return false;
    values.push_back(*x);
  }
  // Nothing is stored until every number has parsed, so a false return leaves problem unchanged.
  problem.rho = values[0];
  problem.d.assign(values.begin() + 1, values.begin() + 1 + n);
  problem.z.assign(values.begin() + 1 + n, values.end());
  return true;
}

}  // namespace sorvenat::reliability
