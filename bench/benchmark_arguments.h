// Google Benchmark's command line, shared by the benchmark programs.
#pragma once

#include <vector>

namespace sorvenat::bench {

// Initialises Google Benchmark from args (argv as a vector; the program's
// own options already taken out). Unless the command line says otherwise,
// the repetitions of all cases run in random order, so that a burst of other
// load on a shared machine does not hit all repetitions of one case. False
// (with a message on stderr) for an argument the library does not know.
bool initialize_benchmarks(std::vector<char*>& args);

}  // namespace sorvenat::bench
