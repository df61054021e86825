#include "capi/call_options.h"

#include "contract/call_environment.h"

namespace sorvenat::capi {

int context_of(const sorvenat_options* options, CallContext& context) {
  context = contract::context_from_environment();
  if (options == nullptr) return SORVENAT_OK;
  if (options->threads < 0) return SORVENAT_INVALID_ARGUMENT;
  if (options->threads > 0) context.threads = options->threads;
  return SORVENAT_OK;
}

}  // namespace sorvenat::capi
