// What every call of the module must satisfy, whatever its inputs: it
// returns results (only for three inputs and at most two outputs) or raises
// a sorvenat:* error; it never trips a guard zone, never changes the caller's
// arrays, never leaves an array alive after the host's clean-up; and when it
// returns, lambda is n-by-1, finite, ascending and interlaced with d:
// d_i <= lambda_i <= d_(i+1), lambda_n >= d_n (and Q, when asked for, is
// n-by-n).
//
// sorvenat_eig's calls keep the same general properties; when one returns,
// lambda is n-by-p for d n-by-p (n-by-1 for a vector), finite and ascending
// in each column, and Q, when asked for, n-by-n-by-p and finite. A call of
// three inputs is made a second time with the option 'accurate' as the
// fourth, under the same properties.
#pragma once

#include <string>

#include "fuzz/fuzz_input.h"
#include "gateway/mex_api.h"
#include "host/loader.h"

namespace sorvenat::fuzz {

// The module file named at build time (SORVENAT_MODULE_PATH), or by the
// environment variable SORVENAT_MODULE when set; opened once.
host::Module& module_under_test();

// The sorvenat_eig module file (SORVENAT_EIG_MODULE_PATH, or the
// environment variable SORVENAT_EIG_MODULE when set); opened once.
host::Module& eig_module_under_test();

// Properties every call shares: no host fault, no array left alive, and an
// error only of sorvenat:* with a message. Empty when they hold and the call
// returned (raised tells which).
std::string check_common(const host::CallResult& result, mx_int live_before, mx_int live_after);

// Empty when the call behaved; otherwise what went wrong.
std::string check_call(host::Module& module, const FuzzCall& call);
std::string check_eig_call(host::Module& module, const FuzzCall& call);

}  // namespace sorvenat::fuzz
