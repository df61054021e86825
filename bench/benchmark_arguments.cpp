/*
 * Starts the benchmark library, with random interleaving switched on unless an argument already
 * sets it, and tells whether all arguments were recognized.
 */
#include "bench/benchmark_arguments.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace sorvenat::bench {

bool initialize_benchmarks(std::vector<char*>& args) {
  // Static because args still holds the pointer after the return.
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  bool asked = false;
  for (char* a : args) asked = asked || std::strncmp(a, "--benchmark_enable_random", 25) == 0;
  if (!asked) args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

}  // namespace sorvenat::bench
