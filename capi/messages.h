// The message of a C call's failure, kept per thread for
// sorvenat_error_message: each call clears it as it starts, a check that
// refuses the data writes its text (contract/fault_messages.h), and a
// failure without one gets its code's sentence. Fixed storage: writing a
// message never allocates or throws, also after memory ran out.
#pragma once

#include <string>

namespace sorvenat::capi {

void clear_message();
// Keeps text (cut to the buffer) as the message and returns code.
int fail(int code, const std::string& text);
// When code is a failure and the call left no message, its code's sentence.
void ensure_message(int code);

}  // namespace sorvenat::capi
