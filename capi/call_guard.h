// The body of a C function run so that nothing is thrown across the C
// interface (what escapes it becomes a code), in the default floating-point
// environment with the caller's put back afterwards. The thread's message
// is cleared first and holds the failure's text afterwards (capi/messages.h).
#pragma once

#include <sorvenat/sorvenat.h>

#include <new>

#include "capi/messages.h"
#include "driver/floating_point_state.h"

namespace sorvenat::capi {

template <class Body>
int code_of_body(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return SORVENAT_OUT_OF_MEMORY;
  } catch (...) {
    return SORVENAT_INTERNAL_ERROR;
  }
}

template <class Body>
int code_of_call(Body&& body) noexcept {
  const DefaultFloatingPointEnvironment environment;
  clear_message();
  const int code = code_of_body(body);
  ensure_message(code);
  return code;
}

}  // namespace sorvenat::capi
