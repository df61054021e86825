// What every call of sorvenat_update must satisfy, whatever its inputs: the
// properties every module shares (results or a sorvenat:* error, no guard
// zone touched, no input changed, no array left), results only for four
// inputs and at most two outputs, and when it returns, lambda n-by-1 (n =
// numel(lambda0)), finite and ascending, and U, when asked for, n-by-n and
// finite. (U0 from arbitrary bytes is not orthonormal, so nothing is asked
// of U's accuracy here; tests/update holds that.)
#pragma once

#include <string>

#include "fuzz/fuzz_input.h"
#include "host/loader.h"

namespace sorvenat::fuzz {

// The sorvenat_update module file (SORVENAT_UPDATE_MODULE_PATH, or the
// environment variable SORVENAT_UPDATE_MODULE when set); opened once.
host::Module& update_module_under_test();

// Empty when the call behaved; otherwise what went wrong.
std::string check_update_call(host::Module& module, const FuzzCall& call);

}  // namespace sorvenat::fuzz
