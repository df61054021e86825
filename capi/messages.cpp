/*
 * Keeps one text per thread in a fixed buffer that sorvenat_error_message hands out directly. An
 * empty first character means that no text was kept: clear_message sets that state, fail replaces
 * it with a check's own text, and ensure_message fills in a sentence only if it still holds at the
 * end of a failed call. A specific text therefore wins over the general one.
 */
#include "capi/messages.h"

#include <sorvenat/sorvenat.h>

#include <cstring>

namespace sorvenat::capi {
namespace {

thread_local char last_message[1024];

// Keeps at most 1023 characters. strncpy writes no terminator when the text is that long or
// longer, so the last byte is set by hand.
void keep(const char* text) {
  std::strncpy(last_message, text, sizeof last_message - 1);
  last_message[sizeof last_message - 1] = '\0';
}

// What a code means and how to fix it, when no check wrote a text of its own.
const char* code_message(int code) {
  switch (code) {
    case SORVENAT_OK:
      return "";
    case SORVENAT_NOT_FINITE:
      return "An input holds a NaN or Inf; expected finite values.";
    case SORVENAT_RANK_ONE_OVERFLOW:
      return "A rank-one term overflows; expected terms rho*z*z' of finite size.";
    case SORVENAT_OUT_OF_RANGE:
      return "The results could not be made sound within the double range for these data; "
             "expected data whose matrix is well inside it.";
    case SORVENAT_ORDER_TOO_LARGE:
      return "The order is too large; expected n (and k) at most 2^31 - 1, and for eigenvectors "
             "n at most 46340 in a q the address space holds.";
    case SORVENAT_D_NOT_ASCENDING:
      return "d is not strictly ascending; expected d[0] < d[1] < ... < d[n-1].";
    case SORVENAT_RHO_NOT_POSITIVE:
      return "rho is not positive; expected rho > 0.";
    case SORVENAT_ZERO_WEIGHT:
      return "z holds a zero; expected z without zeros.";
    case SORVENAT_SIZE_MISMATCH:
      return "The arrays' sizes do not match; expected d and z of one length, U0 n-by-n and V "
             "of n rows.";
    case SORVENAT_Z_TOO_SHORT:
      return "z is shorter than d; expected at least as many elements.";
    case SORVENAT_INPUT_UNREADABLE:
      return "An input pointer is NULL; expected the address of its n elements.";
    case SORVENAT_INVALID_ARGUMENT:
      return "An argument is invalid; expected n >= 0, k >= 0, lambda not NULL, leading "
             "dimensions at least max(1, n) and output spans large enough.";
    case SORVENAT_OUT_OF_MEMORY:
      return "Memory ran out during the call; expected a smaller problem or more free memory.";
    case SORVENAT_INTERNAL_ERROR:
      return "The call failed unexpectedly; expected no such failure (please report it with the "
             "data).";
    case SORVENAT_NOT_ORTHONORMAL:
      return "A column of U0 is not of unit length; expected orthonormal columns (within 2^-20).";
    case SORVENAT_RHO_EMPTY:
      return "rho holds no value; expected one value, or one per column of V.";
    case SORVENAT_RHO_SIZE_MISMATCH:
      return "rho has neither one value nor one per column of V; expected one of those.";
    default:
      return "Not a code of this library.";
  }
}

}  // namespace

void clear_message() {
  last_message[0] = '\0';
}

// Returning the code lets a check write its text and refuse in one statement. Building the text
// may itself run out of memory in the caller; code_of_body then reports that, and keep is never
// reached.
int fail(int code, const std::string& text) {
  keep(text.c_str());
  return code;
}

void ensure_message(int code) {
  if (code != SORVENAT_OK && last_message[0] == '\0') keep(code_message(code));
}

}  // namespace sorvenat::capi

// The pointer is to the calling thread's own buffer, so its text changes with that thread's next
// guarded call and it must not be used after the thread ends. Copy the text to keep it.
extern "C" const char* sorvenat_error_message(void) noexcept {
  return sorvenat::capi::last_message;
}
