/*
 * Builds the context a C call runs in, starting from the environment and letting the caller's
 * options override it, or refuses options with a negative thread count.
 */
#include "capi/call_options.h"

#include "capi/messages.h"
#include "contract/call_environment.h"
#include "contract/text_format.h"

namespace sorvenat::capi {

int context_of(const sorvenat_options* options, CallContext& context) {
  context = contract::context_from_environment();
  if (options == nullptr) return SORVENAT_OK;
  if (options->threads < 0) {
    return fail(SORVENAT_INVALID_ARGUMENT,
                contract::format("options->threads is %d; expected 0 (the default) or a positive "
                                 "count of threads.",
                                 options->threads));
  }
  // Zero keeps the count the environment gave.
  if (options->threads > 0) context.threads = options->threads;
  return SORVENAT_OK;
}

}  // namespace sorvenat::capi
