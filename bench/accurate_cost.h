// The cost of rank_one_eig's relative-accuracy path (EigAccuracy::kRelative)
// against the normwise path on the same data, per family at n = 1000 and
// 4000, with and without vectors: a table of the times of this run and
// their ratios.
#pragma once

#include <string>

namespace sorvenat::bench {

// Registers the runs "accurate/<family>/<values|vectors>/<normwise|relative>/<n>".
void register_accurate_cost();

// Records a run's time per call; false when the run is not one of these.
bool record_accurate_cost(const std::string& name, double seconds_per_call);

void print_accurate_cost_table();

}  // namespace sorvenat::bench
