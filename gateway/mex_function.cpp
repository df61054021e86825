// The module's one export, the same for every module and both host
// interfaces. No exception leaves it, and the host's error call, which may
// longjmp, is raised last, after every C++ object of the call is destroyed
// and with no try block open. See docs/development.md, "Errors raised last".
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "driver/floating_point_state.h"
#include "gateway/gateway.h"
#include "gateway/mex_api.h"
#include "gateway/module_reference.h"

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
    const auto fault = sorvenat::gateway::kModuleFunction(nlhs, plhs, nrhs, prhs);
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

// The call and, on a fault, its error as its last act. The error call does
// not return into the module (the host unwinds it), so the call's reference
// is dropped just before it; a host that unloads the module while another
// thread's call raises its error can still unmap it under that call
// (docs/development.md, "The pool's lifetime"). Returns the reference left
// to drop (null: none). Not noexcept: the host's error may pass as an
// exception of its own.
[[gnu::noinline]] sorvenat::gateway::ModuleReference call_and_raise(
    sorvenat::gateway::ModuleReference self, const mx_int* nlhs, mx_pointer* plhs,
    const mx_int* nrhs, const mx_pointer* prhs) {
  ErrorText error;
  bool failed = false;
  {
    // The caller's floating-point environment is back before an error
    // leaves the call.
    const sorvenat::DefaultFloatingPointEnvironment environment;
    failed = call_gateway(nlhs, plhs, nrhs, prhs, error);
  }
  if (!failed) return self;
  if (self != nullptr) sorvenat::gateway::release_module(self);
  MEXERRMSGIDANDTXT(error.identifier, error.message, std::strlen(error.identifier),
                    std::strlen(error.message));
  return nullptr;
}

}  // namespace

// The whole call, holding a reference to the module for its length; returns
// the reference for the entry point to drop, as its last instruction: a jump
// into the system's release, which, if the host unloaded the module during
// the call, unmaps it and returns straight into the host.
extern "C" [[gnu::used, gnu::noinline]] sorvenat::gateway::ModuleReference sorvenat_module_call(
    const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs, const mx_pointer* prhs) {
  return call_and_raise(sorvenat::gateway::hold_this_module(), nlhs, plhs, nrhs, prhs);
}

#if defined(_WIN32) && defined(__i386__) && !defined(SORVENAT_C_MEX_API)
// There FreeLibrary pops its argument and the host pops MEXFUNCTION's, so no
// compiler makes that jump: it is written out. The reference goes where the
// return address was, and the return address below it, so that FreeLibrary
// returns to the host with the stack as a plain return leaves it.
SORVENAT_MEX_ENTRY [[gnu::naked]] void MEXFUNCTION(const mx_int*, mx_pointer*, const mx_int*,
                                                   const mx_pointer*) {
  asm("pushl 16(%esp)\n\t"
      "pushl 16(%esp)\n\t"
      "pushl 16(%esp)\n\t"
      "pushl 16(%esp)\n\t"
      "call _sorvenat_module_call\n\t"
      "addl $16, %esp\n\t"
      "testl %eax, %eax\n\t"
      "jz 1f\n\t"
      "movl (%esp), %ecx\n\t"
      "movl %eax, (%esp)\n\t"
      "pushl %ecx\n\t"
      "jmp *__imp__FreeLibrary@4\n"
      "1:\n\t"
      "ret");
}
#else
SORVENAT_DEFINE_ENTRY_POINT(sorvenat_module_call, sorvenat::gateway::release_module)
#endif
