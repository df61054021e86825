// The body of a C function run so that nothing is thrown across the C
// interface: what escapes it becomes a code.
#pragma once

#include <sorvenat/sorvenat.h>

#include <new>

namespace sorvenat::capi {

template <class Body>
int code_of_call(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return SORVENAT_OUT_OF_MEMORY;
  } catch (...) {
    return SORVENAT_INTERNAL_ERROR;
  }
}

}  // namespace sorvenat::capi
