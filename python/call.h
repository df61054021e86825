// What every Python function does around its computation: its call
// context (the environment's, with the `threads` argument over it), and the
// computation itself run with the GIL released.
#pragma once

#include <pybind11/pybind11.h>

#include <exception>
#include <new>

#include "driver/call_context.h"
#include "driver/floating_point_state.h"
#include "python/errors.h"

namespace sorvenat::python {

// The context of a call: what the environment asks for
// (SORVENAT_NUM_THREADS, SORVENAT_SIMD), and `threads` over it when it is
// not None: a positive int, else sorvenat:invalidArgument.
CallContext call_context(pybind11::handle threads);

// body() with the GIL released, so that other Python threads run
// meanwhile, in the default floating-point environment (the caller's put
// back after it: driver/floating_point_state.h); body must touch no Python
// object. An allocation failure is sorvenat:outOfMemory, anything else it
// throws sorvenat:internalError.
template <class Body>
auto without_gil(const Body& body) {
  try {
    const pybind11::gil_scoped_release released;
    const DefaultFloatingPointEnvironment environment;
    return body();
  } catch (const Failure&) {
    throw;
  } catch (const std::bad_alloc&) {
    fail("sorvenat:outOfMemory", "memory ran out during the call.");
  } catch (...) {
    fail("sorvenat:internalError", "the computation failed unexpectedly; please report this.");
  }
}

}  // namespace sorvenat::python
