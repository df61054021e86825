// A check of the eigenvectors run on the assembly's own threads: each column
// of q is handed over once, as soon as it is final, while it is still in
// cache, instead of a pass over all of q afterwards that reads it back from
// memory.
#pragma once

#include "solver/types.h"

namespace sorvenat {

class ColumnCheck {
 public:
  virtual ~ColumnCheck() = default;
  // Column j (0-based) of q, final, with every eigenvalue final. Called from
  // any thread, for different columns at the same time.
  virtual void column(index_t j, double* q_column) = 0;
};

}  // namespace sorvenat
