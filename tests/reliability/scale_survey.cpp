// How the module fares on valid inputs spread over hundreds of decades: for
// each distribution of scale_families.h, --count random inputs (seeded), each
// classified right / wrong / refused against the MPFR roots (module_outcome.h),
// with the counts per category and per order. --verbose adds every wrong or
// refused case as a line for `sorvenat-run --batch` (hex bits of rho, d, z)
// and in decimal. --input FILE (- for standard input) classifies such lines
// instead (a leading "batch:" is skipped), to follow given cases.
//
//   reliability_scale_survey [--seed S] [--count N] [--distribution NAME]
//                            [--threads T] [--verbose] [--input FILE]
//
// A measurement, not a test: it exits 0 whatever it counts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/scale_runs.h"
#include "tools/common/hex_double.h"

namespace sorvenat::reliability {
namespace {

// A non-empty input takes over the whole run: seed, count, distribution, threads and verbose are
// then not used.
struct Options {
  std::uint64_t seed = 1;
  long count = 600;
  std::string distribution;  // empty: all
  unsigned threads = 0;      // 0: up to 8
  bool verbose = false;
  std::string input;  // batch lines to classify instead of drawn cases
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: reliability_scale_survey [--seed S] [--count N] [--distribution NAME] "
               "[--threads T] [--verbose] [--input FILE]\n");
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options options;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    // Moves k onto the option's value, so that the loop does not read it as an option: for "--seed
    // 7" k goes from 1 to 2 here and to 3 in the loop.
    auto value = [&]() -> const char* {
      if (k + 1 >= argc) usage();
      return argv[++k];
    };
    if (arg == "--seed") {
      options.seed = std::strtoull(value(), nullptr, 0);
    } else if (arg == "--count") {
      options.count = std::strtol(value(), nullptr, 0);
    } else if (arg == "--distribution") {
      options.distribution = value();
    } else if (arg == "--threads") {
      options.threads = static_cast<unsigned>(std::strtoul(value(), nullptr, 0));
    } else if (arg == "--input") {
      options.input = value();
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else {
      usage();
    }
  }
  // run casts the count to an unsigned size, where a negative number would become a huge one.
  if (options.count < 0) usage();
  return options;
}

std::string decimal_list(const std::vector<double>& x) {
  std::string text = "[";
  // Room for the longest entry: a space, 24 characters such as -1.2345678901234567e-308, and the
  // terminating zero, 26 in all. Seventeen significant digits are enough to tell any two doubles
  // apart.
  char number[32];
  for (std::size_t k = 0; k < x.size(); ++k) {
    std::snprintf(number, sizeof number, "%s%.17g", k ? " " : "", x[k]);
    text += number;
  }
  return text + "]";
}

// Prints the data twice: the batch line keeps the exact bits and can be passed back through
// --input, while the decimal lists are for reading.
void print_case(const std::string& distribution, std::size_t index, const ClassifiedCase& c) {
  const SecularProblem& p = c.problem;
  const Outcome& o = c.outcome;
  std::printf("%-7s | %s #%zu | n %zu | %s%s | %s\n", verdict_name(o.verdict), distribution.c_str(),
              index, p.d.size(), o.category.c_str(),
              o.representable ? "" : " (answer not representable)", o.detail.c_str());
  std::printf("  batch: %s\n", batch_line(p).c_str());
  std::printf("  d = %s\n  z = %s\n  rho = %.17g\n", decimal_list(p.d).c_str(),
              decimal_list(p.z).c_str(), p.rho);
}

struct Tally {
  // Indexed by the numeric value of Verdict. print_counts reads slots 0, 1 and 2 as right, wrong
  // and refused, so the enumerators must keep those values.
  long verdicts[3] = {0, 0, 0};
  long values_differ = 0;
  void add(const Outcome& o) {
    ++verdicts[static_cast<int>(o.verdict)];
    if (o.values_differ) ++values_differ;
  }
};

void print_counts(const std::string& label, const Tally& t) {
  std::printf("  %-10s right %5ld | wrong %5ld | refused %5ld\n", label.c_str(), t.verdicts[0],
              t.verdicts[1], t.verdicts[2]);
}

void print_summary(const ScaleDistribution& distribution,
                   const std::vector<ClassifiedCase>& cases) {
  Tally total;
  // Keyed by number rather than text, so order 8 is printed before order 20. Orders that did not
  // occur get no line.
  std::map<int, Tally> by_order;
  std::map<std::string, long> wrong, refused;
  for (const ClassifiedCase& c : cases) {
    total.add(c.outcome);
    by_order[static_cast<int>(c.problem.d.size())].add(c.outcome);
    if (c.outcome.verdict == Verdict::kWrong) ++wrong[c.outcome.category];
    if (c.outcome.verdict == Verdict::kRefused) {
      // Whether lambda alone was refused, or only [lambda, Q].
      ++refused[c.outcome.category + (c.outcome.deciding_outputs == 1 ? " (lambda)" : " (Q only)") +
                (c.outcome.representable ? "" : " (not representable)")];
    }
  }
  std::printf("== %s: %s\n", distribution.name.c_str(), distribution.description.c_str());
  print_counts("all", total);
  for (const auto& [category, count] : wrong) {
    std::printf("    wrong    %-40s %5ld\n", category.c_str(), count);
  }
  for (const auto& [identifier, count] : refused) {
    std::printf("    refused  %-40s %5ld\n", identifier.c_str(), count);
  }
  if (total.values_differ) {
    std::printf("    eigenvalues differ between one and two outputs: %ld\n", total.values_differ);
  }
  for (const auto& [n, tally] : by_order) print_counts("n " + std::to_string(n), tally);
  // Shows each distribution's result as soon as it is ready, even when stdout goes to a file or
  // pipe and is fully buffered.
  std::fflush(stdout);
}

// Blank lines are passed over without taking a number. The first malformed line ends the run with
// 2, after the cases before it have been printed.
int classify_lines(const Options& options) {
  std::ifstream file;
  if (options.input != "-") {
    file.open(options.input);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", options.input.c_str());
      return 2;
    }
  }
  // Both branches name an existing stream, so this binds a reference and copies nothing. file is
  // declared outside the if so that it stays open for the loop.
  std::istream& in = options.input == "-" ? std::cin : file;
  std::string line;
  std::size_t index = 0;
  while (std::getline(in, line)) {
    ClassifiedCase c;
    if (textio::input_fields(line).empty()) continue;
    if (!parse_batch_line(line, c.problem)) {
      std::fprintf(stderr, "malformed line: %s\n", line.c_str());
      return 2;
    }
    c.outcome = classify_module_outcome(c.problem, 0);
    print_case("input", index++, c);
  }
  return 0;
}

int run(const Options& options) {
  if (!options.input.empty()) return classify_lines(options);
  // Resolved by the same rule as in classify_scale_cases, so that the heading shows the number of
  // workers used: 0 gives 8 on a 16-thread machine, and 1 where the hardware count is unknown and
  // reported as 0.
  const unsigned threads = options.threads
                               ? options.threads
                               : std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
  std::printf("scale survey: seed %llu, %ld inputs per distribution, %u threads\n",
              static_cast<unsigned long long>(options.seed), options.count, threads);
  bool found = false;
  Tally overall;
  for (const ScaleDistribution& distribution : scale_distributions()) {
    // Names are compared whole and some contain spaces, as in "wide rho", so the shell needs
    // quotes around them.
    if (!options.distribution.empty() && options.distribution != distribution.name) continue;
    found = true;
    const std::vector<ClassifiedCase> cases = classify_scale_cases(
        distribution, options.seed, static_cast<std::size_t>(options.count), threads);
    if (options.verbose) {
      for (std::size_t i = 0; i < cases.size(); ++i) {
        // i is the index scale_case was given, so the same seed, distribution and printed number
        // draw the case again.
        if (cases[i].outcome.verdict != Verdict::kRight) print_case(distribution.name, i, cases[i]);
      }
    }
    print_summary(distribution, cases);
    // With --distribution set, this total covers just the chosen one.
    for (const ClassifiedCase& c : cases) overall.add(c.outcome);
  }
  if (!found) {
    std::fprintf(stderr, "no distribution named \"%s\"\n", options.distribution.c_str());
    return 2;
  }
  std::printf("== every distribution\n");
  print_counts("all", overall);
  return 0;
}

}  // namespace
}  // namespace sorvenat::reliability

int main(int argc, char** argv) {
  return sorvenat::reliability::run(sorvenat::reliability::parse(argc, argv));
}
