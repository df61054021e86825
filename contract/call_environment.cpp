/*
 * Turns two environment variables into a call context, built once even if threads race.
 */
#include "contract/call_environment.h"

#include <cstdlib>

namespace sorvenat::contract {

CallContext context_from_environment() {
  static const CallContext context =
      context_from_texts(std::getenv("SORVENAT_NUM_THREADS"), std::getenv("SORVENAT_SIMD"));
  return context;
}

}  // namespace sorvenat::contract
