// What every Python function does around its computation: the `threads`
// argument, the threads of a paged call, and the computation itself run
// with the GIL released.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <exception>
#include <new>

#include "python/errors.h"
#include "solver/types.h"

namespace sorvenat::python {

// The count `threads` asks for: 0 for None (the library's default plan),
// else a positive int; anything else is sorvenat:invalidArgument.
int requested_threads(pybind11::handle threads);

// Threads over `pages` pages of order n: the default plan's (eig/pages.h)
// for 0, else the request, never more than the pages; 1 when a page is
// large enough for threads of its own.
int threads_for_pages(index_t n, std::int64_t pages, bool want_vectors, int requested);

// body() with the GIL released, so that other Python threads run
// meanwhile; body must touch no Python object. An allocation failure is
// sorvenat:outOfMemory, anything else it throws sorvenat:internalError.
template <class Body>
auto without_gil(const Body& body) {
  try {
    const pybind11::gil_scoped_release released;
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
