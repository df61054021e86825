// The module's one export, the same for every module and both host
// interfaces (gateway/mex_api.h): the module's own work is its run_gateway
// (gateway.h).
//
// Nothing thrown inside may leave it: an exception crossing into the host
// (another runtime, perhaps another compiler) could not be caught there, so
// whatever escapes becomes an error report.
//
// That report is raised last of all. In a real host MEXERRMSGIDANDTXT does
// not return: it unwinds the module by longjmp or by an exception of the
// host's own. A longjmp skips every destructor still due (undefined in C++),
// and a foreign exception passing through a try block may be caught by its
// catch (...) or run its cleanups. So the whole call runs in call_gateway,
// out of line, which leaves at most plain characters behind in the entry
// point's frame: by the time the error is raised every C++ object of the
// call has been destroyed and no try block is open, and whatever unwinds
// from the error call has nothing of the module to run or skip.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "gateway/gateway.h"
#include "gateway/mex_api.h"

namespace {

// The error to raise, as plain characters: nothing to destroy.
struct ErrorText {
  char identifier[128];
  char message[1024];
};

// Copies text into buffer, cut to fit and always NUL-terminated.
template <std::size_t N>
void copy_truncated(char (&buffer)[N], const char* text) {
  std::size_t length = 0;
  while (length + 1 < N && text[length] != '\0') ++length;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

void set_error(ErrorText& error, const char* identifier, const char* message) {
  copy_truncated(error.identifier, identifier);
  copy_truncated(error.message, message);
}

// One call of the gateway: false when it succeeded, true when error holds
// what to raise. Never inlined, so that its try block, its unwinding tables
// and the objects of the call stay in a frame that is gone before the error
// call is made.
[[gnu::noinline]] bool call_gateway(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs,
                                    const mx_pointer* prhs, ErrorText& error) noexcept {
  try {
    for (int k = 0; k < *nrhs; ++k) {
      if (!host_sizes_fit(&prhs[k])) {
        set_error(error, "sorvenat:orderTooLarge", "");
        std::snprintf(error.message, sizeof error.message,
                      "Input %d has a size beyond 2147483647; expected arrays whose sizes "
                      "and numbers of elements fit 32 bits.",
                      k + 1);
        return true;
      }
    }
    const auto fault = sorvenat::gateway::run_gateway(nlhs, plhs, nrhs, prhs);
    if (!fault) return false;
    set_error(error, fault->identifier, fault->message.c_str());
  } catch (const std::bad_alloc&) {
    set_error(error, "sorvenat:outOfMemory",
              "Memory ran out inside the module; expected a smaller problem or more free "
              "memory.");
  } catch (...) {
    set_error(error, "sorvenat:internalError",
              "The module failed unexpectedly; expected no such failure (please report it with "
              "the data).");
  }
  return true;
}

// The entry point's body: the call, then the error as its last act.
void enter_module(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs,
                  const mx_pointer* prhs) {
  ErrorText error;
  if (!call_gateway(nlhs, plhs, nrhs, prhs, error)) return;
  MEXERRMSGIDANDTXT(error.identifier, error.message, std::strlen(error.identifier),
                    std::strlen(error.message));
}

}  // namespace

SORVENAT_DEFINE_ENTRY_POINT(enter_module)
