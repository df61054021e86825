// Failures a test injects into the wider sweep, to show that none of them
// ends the process or changes a result. In normal use there is no such
// object and none of these is called.
#pragma once

#include <cstddef>

#include "solver/types.h"

namespace sorvenat {

class SweepFaults {
 public:
  virtual ~SweepFaults() = default;
  // Before the sweep's scratch of `doubles` is allocated (when it is).
  virtual void before_scratch(std::size_t doubles) { (void)doubles; }
  // Before the thread of task t >= 1 is started.
  virtual void before_thread(int t) { (void)t; }
  // In task t, once it has taken an item of the root sweep (a group of
  // roots, or the largest root) and before computing it.
  virtual void in_root_item(int t, index_t item) { (void)t, (void)item; }
  // In task t, once it has taken a block of rows of the assembly and before
  // assembling it.
  virtual void in_row_block(int t, index_t block) { (void)t, (void)block; }
};

}  // namespace sorvenat
