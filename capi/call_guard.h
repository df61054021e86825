// The body of a C function run so that nothing is thrown across the C
// interface (what escapes it becomes a code), in the default floating-point
// environment with the caller's put back afterwards.
#pragma once

#include <sorvenat/sorvenat.h>

#include <new>

#include "driver/floating_point_state.h"

namespace sorvenat::capi {

template <class Body>
int code_of_call(Body&& body) noexcept {
  const DefaultFloatingPointEnvironment environment;
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return SORVENAT_OUT_OF_MEMORY;
  } catch (...) {
    return SORVENAT_INTERNAL_ERROR;
  }
}

}  // namespace sorvenat::capi
