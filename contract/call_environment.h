// The call context the environment asks for, for the doors only (the MEX
// gateways, the C API, Python, the tools): nothing below them reads the
// environment.
//   SORVENAT_NUM_THREADS  a positive count of threads (1: the serial path);
//                         unset or not a positive number: the default plan
//   SORVENAT_SIMD         "0" or "scalar", "sse2", "avx2", "avx512": that
//                         instruction set, or the widest supported one below
//                         it; unset or anything else: the widest supported
// Read once per process, like other thread-count variables: two look-ups per
// call would cost a tenth of a small call.
#pragma once

#include "driver/call_context.h"

namespace sorvenat::contract {

CallContext context_from_environment();

}  // namespace sorvenat::contract
