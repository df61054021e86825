// The call context of one C call: what the environment asks for, with the
// caller's options (sorvenat_options, may be null) over it.
#pragma once

#include <sorvenat/sorvenat.h>

#include "driver/call_context.h"

namespace sorvenat::capi {

// SORVENAT_OK, or INVALID_ARGUMENT for options no call can take (a
// negative thread count).
int context_of(const sorvenat_options* options, CallContext& context);

}  // namespace sorvenat::capi
