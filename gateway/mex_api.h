// Every name the module binds in its host, in one place.
//
// The module reaches the host through the entry point MEXFUNCTION, which the
// host calls, and through the array library (libmx) and the MEX library
// (libmex), which the module calls. Every call takes its arguments by
// reference: a scalar as its address, an array handle as the address of the
// variable that holds it. Binding the module to another host build means
// editing this file alone.
//
// Sizes handed across are 32-bit signed integers on every build. A 64-bit
// host offers them through its "700" variants of the size calls; a 32-bit
// host through the plain names, whose sizes are 32 bits wide there anyway.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define SORVENAT_EXPORT __declspec(dllexport)
#define SORVENAT_IMPORT __declspec(dllimport)
#else
#define SORVENAT_EXPORT __attribute__((visibility("default")))
#define SORVENAT_IMPORT
#endif

// The stand-in host's own libraries define these when they are built.
#if defined(SORVENAT_BUILDING_LIBMX)
#define SORVENAT_MX_API SORVENAT_EXPORT
#else
#define SORVENAT_MX_API SORVENAT_IMPORT
#endif
#if defined(SORVENAT_BUILDING_LIBMEX)
#define SORVENAT_MEX_API SORVENAT_EXPORT
#else
#define SORVENAT_MEX_API SORVENAT_IMPORT
#endif

// An array handle is an opaque pointer-sized integer; sizes and flags are
// 32-bit integers.
using mx_pointer = std::intptr_t;
using mx_int = std::int32_t;

#if UINTPTR_MAX > 0xFFFFFFFFu
#define MX_GETM MXGETM700
#define MX_GETN MXGETN700
#define MX_CREATE_DOUBLE_MATRIX MXCREATEDOUBLEMATRIX700
#else
#define MX_GETM MXGETM
#define MX_GETN MXGETN
#define MX_CREATE_DOUBLE_MATRIX MXCREATEDOUBLEMATRIX
#endif

extern "C" {

// libmx: a new array holding a deep copy of *array; 0 when none could be made.
SORVENAT_MX_API mx_pointer MXDUPLICATEARRAY(const mx_pointer* array);
// libmx: address of the first real element, column-major.
SORVENAT_MX_API double* MXGETPR(const mx_pointer* array);
// libmx: number of rows and of columns.
SORVENAT_MX_API mx_int MX_GETM(const mx_pointer* array);
SORVENAT_MX_API mx_int MX_GETN(const mx_pointer* array);
// libmx: a new zero-filled m-by-n double matrix (complexity 0: real); 0 when
// none could be made.
SORVENAT_MX_API mx_pointer MX_CREATE_DOUBLE_MATRIX(const mx_int* m, const mx_int* n,
                                                   const mx_int* complexity);
// libmx: 1 if the array is of class double / has an imaginary part / is
// sparse, else 0.
SORVENAT_MX_API mx_int MXISDOUBLE(const mx_pointer* array);
SORVENAT_MX_API mx_int MXISCOMPLEX(const mx_pointer* array);
SORVENAT_MX_API mx_int MXISSPARSE(const mx_pointer* array);

// libmex: raises an error with identifier and message (NUL-terminated). The
// module returns right after this call and does not rely on it not
// returning: no exception can cross the module's boundary.
SORVENAT_MEX_API void MEXERRMSGIDANDTXT(const char* identifier, const char* message);

}  // extern "C"

// The entry point: numbers of outputs and inputs, the output slots and the
// input handles, all by reference.
using mex_function_t = void (*)(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs,
                                const mx_pointer* prhs);
#define SORVENAT_MEX_ENTRY extern "C" SORVENAT_EXPORT
