// A MEX call decoded from arbitrary bytes: the number of requested outputs
// and 0 to 5 input arrays of any class, complexity, sparsity and shape, with
// values that favour what breaks numerical code (NaN, +-Inf, +-0,
// subnormals, +-1e300) and, on request, strictly ascending runs, so that
// some calls get past the input checks into the solver.
//
// Every byte string decodes to some call; the decoding is deterministic, and
// `encode_call` writes bytes that decode to a given call of real double
// column inputs, for seeding a corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/loader.h"

namespace sorvenat::fuzz {

struct FuzzCall {
  int nlhs = 1;
  std::vector<host::ArrayValue> inputs;
};

FuzzCall decode_call(const std::uint8_t* data, std::size_t size);

// Bytes that decode to nlhs and the given real double columns exactly
// (every value is carried as its raw 8 bytes).
std::vector<std::uint8_t> encode_call(int nlhs, const std::vector<std::vector<double>>& columns);

}  // namespace sorvenat::fuzz
