// libmex stand-in: records the error a module raises and then leaves the
// module without returning, as a real host does, by longjmp to the jump point
// the loader set before it called the entry point; the loader reports the
// error from there.
//
// The jump skips the module's frames and this call's own. The module keeps
// no C++ object alive across its error call; this file keeps none either:
// the record is static plain data, and nothing with a destructor is ever on
// the stack here.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "gateway/mex_api.h"
#include "host/host_errors.h"

namespace {

struct RaisedError {
  bool raised;
  char identifier[256];
  char message[4096];
  char length_fault[160];
};

RaisedError raised_error;
std::jmp_buf* jump_point = nullptr;

template <std::size_t N>
void copy_truncated(char (&buffer)[N], const char* text) {
  std::size_t length = 0;
  while (length + 1 < N && text[length] != '\0') ++length;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

void record(const char* identifier, const char* message, mx_char_length identifier_length,
            mx_char_length message_length) {
  const char* id = identifier != nullptr ? identifier : "";
  const char* text = message != nullptr ? message : "";
  copy_truncated(raised_error.identifier, id);
  copy_truncated(raised_error.message, text);
  const std::size_t id_chars = std::strlen(id);
  const std::size_t text_chars = std::strlen(text);
  raised_error.length_fault[0] = '\0';
  if (identifier_length != id_chars || message_length != text_chars) {
    std::snprintf(raised_error.length_fault, sizeof raised_error.length_fault,
                  "error call with hidden lengths %llu and %llu for strings of %llu and %llu "
                  "characters",
                  static_cast<unsigned long long>(identifier_length),
                  static_cast<unsigned long long>(message_length),
                  static_cast<unsigned long long>(id_chars),
                  static_cast<unsigned long long>(text_chars));
  }
  raised_error.raised = true;
}

}  // namespace

extern "C" {

SORVENAT_MEX_API void MEXERRMSGIDANDTXT(const char* identifier, const char* message,
                                        mx_char_length identifier_length,
                                        mx_char_length message_length) {
  if (!raised_error.raised) record(identifier, message, identifier_length, message_length);
  std::jmp_buf* target = jump_point;
  if (target == nullptr) return;
  jump_point = nullptr;
  std::longjmp(*target, 1);
}

SORVENAT_MEX_API void mexh_set_jump_point(std::jmp_buf* target) {
  jump_point = target;
}

SORVENAT_MEX_API mx_int mexh_error_raised() {
  return raised_error.raised ? 1 : 0;
}
SORVENAT_MEX_API const char* mexh_error_identifier() {
  return raised_error.identifier;
}
SORVENAT_MEX_API const char* mexh_error_message() {
  return raised_error.message;
}
SORVENAT_MEX_API const char* mexh_error_length_fault() {
  return raised_error.length_fault;
}

SORVENAT_MEX_API void mexh_clear_error() {
  raised_error.raised = false;
  raised_error.identifier[0] = '\0';
  raised_error.message[0] = '\0';
  raised_error.length_fault[0] = '\0';
}

}  // extern "C"
