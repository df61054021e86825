// The stand-in MEX library's side door for the loader: the error that a
// module raised during a call.
#pragma once

#include "mex_api.h"

extern "C" {

// 1 when an error was raised since the last clear; the first one raised is
// kept.
SORVENAT_MEX_API mx_int mexh_error_raised();
SORVENAT_MEX_API const char* mexh_error_identifier();
SORVENAT_MEX_API const char* mexh_error_message();
SORVENAT_MEX_API void mexh_clear_error();

}  // extern "C"
