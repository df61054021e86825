// libmex stand-in: records the error a module raises and returns to it, so
// that nothing unwinds through the module; the loader reports the error once
// the entry point has returned.
#include <string>

#include "host_errors.h"
#include "mex_api.h"

namespace {

struct RaisedError {
  bool raised = false;
  std::string identifier;
  std::string message;
};

RaisedError& raised_error() {
  static RaisedError error;
  return error;
}

}  // namespace

extern "C" {

SORVENAT_MEX_API void MEXERRMSGIDANDTXT(const char* identifier, const char* message) {
  RaisedError& error = raised_error();
  if (error.raised) return;
  try {
    error.identifier = identifier != nullptr ? identifier : "";
    error.message = message != nullptr ? message : "";
  } catch (...) {
    error.identifier = "host:outOfMemory";
    error.message.clear();
  }
  error.raised = true;
}

SORVENAT_MEX_API mx_int mexh_error_raised() {
  return raised_error().raised ? 1 : 0;
}
SORVENAT_MEX_API const char* mexh_error_identifier() {
  return raised_error().identifier.c_str();
}
SORVENAT_MEX_API const char* mexh_error_message() {
  return raised_error().message.c_str();
}

SORVENAT_MEX_API void mexh_clear_error() {
  RaisedError& error = raised_error();
  error.raised = false;
  error.identifier.clear();
  error.message.clear();
}

}  // extern "C"
