// Every name the module binds in its host, for both host interfaces: by
// reference (MEXFUNCTION, the .mexa64/.mexw64/.mexw32 files and host/) and
// the C interface (SORVENAT_C_MEX_API, mexFunction over the host's mex.h).
// The gateways see the by-reference one; binding to another host means
// editing this file alone. See docs/development.md, "Host interfaces".
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define SORVENAT_EXPORT __declspec(dllexport)
#define SORVENAT_IMPORT __declspec(dllimport)
#else
#define SORVENAT_EXPORT __attribute__((visibility("default")))
#define SORVENAT_IMPORT
#endif

#if !defined(SORVENAT_C_MEX_API)

// The by-reference interface. The module reaches the host through the entry
// point MEXFUNCTION, which the host calls, and through libmx and libmex,
// which the module calls. Every call takes its arguments by reference: a
// scalar as its address, an array handle as the address of the variable
// that holds it, a string as the address of its first character (its length
// then follows as a hidden argument by value after all the others, see
// MEXERRMSGIDANDTXT).
//
// Sizes handed across are 32-bit signed integers on every build. A 64-bit
// host offers them through its "700" variants of the size calls; a 32-bit
// host through the plain names, whose sizes are 32 bits wide there anyway.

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
// 32-bit integers; the hidden length of a character argument is a
// pointer-sized unsigned integer (see MEXERRMSGIDANDTXT).
using mx_pointer = std::intptr_t;
using mx_int = std::int32_t;
using mx_char_length = std::size_t;

#if UINTPTR_MAX > 0xFFFFFFFFu
#define MX_GETM MXGETM700
#define MX_GETN MXGETN700
#define MX_CREATE_DOUBLE_MATRIX MXCREATEDOUBLEMATRIX700
#define MX_CREATE_DOUBLE_ARRAY MXCREATEDOUBLEARRAY700
#define MX_GETNDIMS MXGETNUMBEROFDIMENSIONS700
#define MX_GETDIMS MXGETDIMENSIONS700
#define MX_GETSTRING MXGETSTRING700
#else
#define MX_GETM MXGETM
#define MX_GETN MXGETN
#define MX_CREATE_DOUBLE_MATRIX MXCREATEDOUBLEMATRIX
#define MX_CREATE_DOUBLE_ARRAY MXCREATEDOUBLEARRAY
#define MX_GETNDIMS MXGETNUMBEROFDIMENSIONS
#define MX_GETDIMS MXGETDIMENSIONS
#define MX_GETSTRING MXGETSTRING
#endif

extern "C" {

// libmx: a new array holding a deep copy of *array; 0 when none could be made.
SORVENAT_MX_API mx_pointer MXDUPLICATEARRAY(const mx_pointer* array);
// libmx: address of the first real element, column-major.
SORVENAT_MX_API double* MXGETPR(const mx_pointer* array);
// libmx: address of the first imaginary element of a complex array, column-
// major (null for a real one): the two parts are stored apart.
SORVENAT_MX_API double* MXGETPI(const mx_pointer* array);
// libmx: number of rows and of columns.
SORVENAT_MX_API mx_int MX_GETM(const mx_pointer* array);
SORVENAT_MX_API mx_int MX_GETN(const mx_pointer* array);
// libmx: a new zero-filled m-by-n double matrix (complexity 0: real); 0 when
// none could be made.
SORVENAT_MX_API mx_pointer MX_CREATE_DOUBLE_MATRIX(const mx_int* m, const mx_int* n,
                                                   const mx_int* complexity);
// libmx: a new zero-filled double array of ndim dimensions dims[0..ndim)
// (complexity 0: real; trailing dimensions of one past the second are
// dropped); 0 when none could be made. MX_GETN of it is the product of all
// dimensions after the first.
SORVENAT_MX_API mx_pointer MX_CREATE_DOUBLE_ARRAY(const mx_int* ndim, const mx_int* dims,
                                                  const mx_int* complexity);
// libmx: the number of dimensions (at least 2) and the address of the
// dimensions themselves, owned by the array.
SORVENAT_MX_API mx_int MX_GETNDIMS(const mx_pointer* array);
SORVENAT_MX_API const mx_int* MX_GETDIMS(const mx_pointer* array);
// libmx: 1 if the array is of class double / has an imaginary part / is
// sparse, else 0.
SORVENAT_MX_API mx_int MXISDOUBLE(const mx_pointer* array);
SORVENAT_MX_API mx_int MXISCOMPLEX(const mx_pointer* array);
SORVENAT_MX_API mx_int MXISSPARSE(const mx_pointer* array);
// libmx: 1 if the array is of class char, else 0.
SORVENAT_MX_API mx_int MXISCHAR(const mx_pointer* array);
// libmx: the characters of a char array (column-major) into text[0..length),
// blank-padded, each character above 127 as '?'; text_length is the hidden
// length of text, at least length. Returns 0 when the array is of class char
// and all its characters fitted, 1 otherwise.
SORVENAT_MX_API mx_int MX_GETSTRING(const mx_pointer* array, char* text, const mx_int* length,
                                    mx_char_length text_length);

// libmex: raises an error with identifier and message. The two string
// lengths travel as hidden pointer-sized arguments after all the others
// (strlen(identifier), then strlen(message); both strings also end in NUL),
// a width safe for hosts that read 32 bits or none. In a real host the call
// does not return: MEXFUNCTION makes it as its very last act and does not
// rely on that either. See docs/development.md, "Host interfaces".
SORVENAT_MEX_API void MEXERRMSGIDANDTXT(const char* identifier, const char* message,
                                        mx_char_length identifier_length,
                                        mx_char_length message_length);

}  // extern "C"

// The entry point: numbers of outputs and inputs, the output slots and the
// input handles, all by reference.
using mex_function_t = void (*)(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs,
                                const mx_pointer* prhs);
#define SORVENAT_MEX_ENTRY extern "C" SORVENAT_EXPORT

// Defines the module's entry point, which hands its arguments to
// enter(nlhs, plhs, nrhs, prhs) as the gateways take them and, as its last
// act (a tail call), hands what enter returned, if not null, to leave.
#define SORVENAT_DEFINE_ENTRY_POINT(enter, leave)                                               \
  SORVENAT_MEX_ENTRY void MEXFUNCTION(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs, \
                                      const mx_pointer* prhs) {                                 \
    const auto held = enter(nlhs, plhs, nrhs, prhs);                                            \
    if (held != nullptr) leave(held);                                                           \
  }

// Every size of this host fits the gateways' 32-bit counts.
inline bool host_sizes_fit(const mx_pointer* /*array*/) {
  return true;
}

// The elements of a complex double array as the host stores them: either
// interleaved (real, imaginary pairs from `interleaved`) or in two parts
// (`real`, `imag`); the pointers of the other form are null. This host
// stores the parts apart.
struct ComplexStorage {
  double* interleaved = nullptr;
  double* real = nullptr;
  double* imag = nullptr;
};
inline ComplexStorage complex_storage_of(const mx_pointer* array) {
  return ComplexStorage{nullptr, MXGETPR(array), MXGETPI(array)};
}

#else  // SORVENAT_C_MEX_API

// The C interface. The host's mex.h declares the calls; each adapter below
// gives the gateways the by-reference name and signature of the same call.
// Sizes come from the host as mwSize (64 bits); the gateways count in 32
// bits, so the entry point first refuses any input with a size beyond that
// (host_sizes_fit), and every size read afterwards fits.
#include <climits>
#include <cstring>
#include <vector>

#include <mex.h>  // the host's own header (its include folder is on the path)

using mx_pointer = mxArray*;
using mx_int = std::int32_t;
using mx_char_length = std::size_t;

inline mx_int narrow_size(std::size_t size) {
  return size > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<mx_int>(size);
}

// Every dimension and the number of elements fit a 32-bit signed count.
inline bool host_sizes_fit(const mx_pointer* array) {
  if (*array == nullptr) return true;
  const std::size_t ndims = static_cast<std::size_t>(mxGetNumberOfDimensions(*array));
  const mwSize* dims = mxGetDimensions(*array);
  for (std::size_t k = 0; k < ndims; ++k) {
    if (static_cast<std::size_t>(dims[k]) > static_cast<std::size_t>(INT32_MAX)) return false;
  }
  return mxGetNumberOfElements(*array) <= static_cast<std::size_t>(INT32_MAX);
}

inline mx_pointer MXDUPLICATEARRAY(const mx_pointer* array) {
  return mxDuplicateArray(*array);
}
inline double* MXGETPR(const mx_pointer* array) {
#if MX_HAS_INTERLEAVED_COMPLEX
  return mxGetDoubles(*array);
#else
  return mxGetPr(*array);
#endif
}
inline mx_int MX_GETM(const mx_pointer* array) {
  return narrow_size(mxGetM(*array));
}
inline mx_int MX_GETN(const mx_pointer* array) {
  return narrow_size(mxGetN(*array));
}
inline mx_pointer MX_CREATE_DOUBLE_MATRIX(const mx_int* m, const mx_int* n,
                                          const mx_int* complexity) {
  return mxCreateDoubleMatrix(static_cast<mwSize>(*m), static_cast<mwSize>(*n),
                              *complexity != 0 ? mxCOMPLEX : mxREAL);
}
inline mx_pointer MX_CREATE_DOUBLE_ARRAY(const mx_int* ndim, const mx_int* dims,
                                         const mx_int* complexity) {
  std::vector<mwSize> sizes(dims, dims + *ndim);
  return mxCreateNumericArray(static_cast<mwSize>(*ndim), sizes.data(), mxDOUBLE_CLASS,
                              *complexity != 0 ? mxCOMPLEX : mxREAL);
}
inline mx_int MX_GETNDIMS(const mx_pointer* array) {
  return narrow_size(static_cast<std::size_t>(mxGetNumberOfDimensions(*array)));
}
inline mx_int MXISDOUBLE(const mx_pointer* array) {
  return mxIsDouble(*array) ? 1 : 0;
}
inline mx_int MXISCOMPLEX(const mx_pointer* array) {
  return mxIsComplex(*array) ? 1 : 0;
}
inline mx_int MXISSPARSE(const mx_pointer* array) {
  return mxIsSparse(*array) ? 1 : 0;
}
inline mx_int MXISCHAR(const mx_pointer* array) {
  return mxIsChar(*array) ? 1 : 0;
}
// As the by-reference call: text[0..length) blank-padded, 0 when the array
// is of class char and all its characters fitted.
inline mx_int MX_GETSTRING(const mx_pointer* array, char* text, const mx_int* length,
                           mx_char_length /*text_length*/) {
  const std::size_t size = static_cast<std::size_t>(*length);
  std::memset(text, ' ', size);
  if (!mxIsChar(*array)) return 1;
  std::vector<char> terminated(size + 1, '\0');
  const int truncated = mxGetString(*array, terminated.data(), static_cast<mwSize>(size + 1));
  std::memcpy(text, terminated.data(), std::strlen(terminated.data()));
  return truncated != 0 ? 1 : 0;
}
// The elements of a complex double array as the host stores them: either
// interleaved (real, imaginary pairs from `interleaved`) or in two parts
// (`real`, `imag`); the pointers of the other form are null. MATLAB's
// mex -R2018a (sorvenat_build.m) builds for the interleaved form
// (MX_HAS_INTERLEAVED_COMPLEX); Octave's .mex files are built for the
// separate one (mxGetPi), since Octave 7.3's interleaved complex outputs
// overrun their storage when Octave takes them over.
struct ComplexStorage {
  double* interleaved = nullptr;
  double* real = nullptr;
  double* imag = nullptr;
};
inline ComplexStorage complex_storage_of(const mx_pointer* array) {
#if MX_HAS_INTERLEAVED_COMPLEX
  return ComplexStorage{reinterpret_cast<double*>(mxGetComplexDoubles(*array)), nullptr, nullptr};
#else
  return ComplexStorage{nullptr, mxGetPr(*array), mxGetPi(*array)};
#endif
}

// The host's error call; Octave puts the function's name before the
// message, MATLAB names it in its own line, so messages do not begin with
// it.
inline void MEXERRMSGIDANDTXT(const char* identifier, const char* message,
                              mx_char_length /*identifier_length*/,
                              mx_char_length /*message_length*/) {
  mexErrMsgIdAndTxt(identifier, "%s", message);
}

// A module built for interleaved complex arrays says so to the host by
// this exported constant (the one mex -R2018a adds), and the host then
// hands it its arrays in that form; without it the host takes the module
// for one of the separate form, whatever mex.h was told.
#if MX_HAS_INTERLEAVED_COMPLEX
#define SORVENAT_DEFINE_COMPLEX_FORM \
  extern "C" SORVENAT_EXPORT const int __mx_has_interleaved_complex__ = 1;
#else
#define SORVENAT_DEFINE_COMPLEX_FORM
#endif

// Defines mexFunction, which hands its arguments to
// enter(nlhs, plhs, nrhs, prhs) as the gateways take them and, as its last
// act (a tail call), hands what enter returned, if not null, to leave. The
// counts are made by reference in a frame of their own, gone by then.
#define SORVENAT_DEFINE_ENTRY_POINT(enter, leave)                                           \
  SORVENAT_DEFINE_COMPLEX_FORM                                                              \
  [[gnu::noinline]] static auto sorvenat_enter_by_value(int nlhs, mxArray** plhs, int nrhs, \
                                                        const mxArray** prhs) {             \
    const mx_int nlhs32 = nlhs;                                                             \
    const mx_int nrhs32 = nrhs;                                                             \
    return enter(&nlhs32, plhs, &nrhs32, const_cast<mxArray* const*>(prhs));                \
  }                                                                                         \
  extern "C" SORVENAT_EXPORT void mexFunction(int nlhs, mxArray* plhs[], int nrhs,          \
                                              const mxArray* prhs[]) {                      \
    const auto held = sorvenat_enter_by_value(nlhs, plhs, nrhs, prhs);                      \
    if (held != nullptr) leave(held);                                                       \
  }

#endif  // SORVENAT_C_MEX_API
