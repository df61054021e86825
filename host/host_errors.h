// The stand-in MEX library's side door for the loader: the jump point of the
// call in progress and the error that a module raised during it.
#pragma once

#include <csetjmp>

#include "gateway/mex_api.h"

extern "C" {

// Where MEXERRMSGIDANDTXT leaves to, or null. With a jump point set the
// error call records the error, clears the jump point and leaves by longjmp
// to it, never returning into the module, as a real host's error call does;
// with none it records the error and returns.
SORVENAT_MEX_API void mexh_set_jump_point(std::jmp_buf* jump_point);

// 1 when an error was raised since the last clear; the first one raised is
// kept (identifier and message cut to 255 and 4095 characters).
SORVENAT_MEX_API mx_int mexh_error_raised();
SORVENAT_MEX_API const char* mexh_error_identifier();
SORVENAT_MEX_API const char* mexh_error_message();
// Empty when the hidden lengths passed with the raised error were the
// lengths of its two strings; otherwise what was passed and what was right.
SORVENAT_MEX_API const char* mexh_error_length_fault();
SORVENAT_MEX_API void mexh_clear_error();

}  // extern "C"
