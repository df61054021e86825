// The floating-point control state of a thread: the rounding mode and, on
// x86, SSE's flush-to-zero and denormals-are-zero modes. Every result is
// fixed to the bit by the rounding of each operation, so work handed to
// other threads must run under the state of the thread that asked for it.
// New threads do not inherit it everywhere (on Windows they start from the
// default state), so the state is captured and applied explicitly.
#pragma once

#include <cfenv>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define SORVENAT_FP_STATE_IN_MXCSR 1
#else
#define SORVENAT_FP_STATE_IN_MXCSR 0
#endif

namespace sorvenat {

class FloatingPointState {
 public:
  // The calling thread's state.
  static FloatingPointState of_this_thread() {
    FloatingPointState state;
#if SORVENAT_FP_STATE_IN_MXCSR
    // MXCSR governs all double arithmetic here (SSE2 on every x86 build):
    // rounding control, flush-to-zero, denormals-are-zero and the exception
    // masks. Its low six bits are the sticky exception flags, which are the
    // caller's record, not a mode.
    state.control_ = _mm_getcsr() & ~kExceptionFlags;
#else
    std::fegetenv(&state.environment_);
#endif
    return state;
  }

  // Makes it the calling thread's state, keeping the thread's own exception
  // flags.
  void apply() const {
#if SORVENAT_FP_STATE_IN_MXCSR
    _mm_setcsr(control_ | (_mm_getcsr() & kExceptionFlags));
#else
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    std::fesetenv(&environment_);
    std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
#endif
  }

 private:
#if SORVENAT_FP_STATE_IN_MXCSR
  static constexpr unsigned kExceptionFlags = 0x3Fu;
  unsigned control_ = 0;
#else
  std::fenv_t environment_;
#endif
};

// The IEEE default environment for the length of a call made at a door:
// round to nearest, every exception masked, no flush-to-zero, denormals
// honoured, on the calling thread (and so on every thread the call hands
// work to, which takes the caller's state). The caller's environment, its
// modes and its exception flags, is put back exactly when it ends: a caller
// that unmasked an exception, chose another rounding or flushes subnormals
// gets the bits of a call in the default environment, and its own state.
class DefaultFloatingPointEnvironment {
 public:
  DefaultFloatingPointEnvironment() {
    std::fegetenv(&caller_);
#if SORVENAT_FP_STATE_IN_MXCSR
    caller_control_ = _mm_getcsr();
#endif
    std::fesetenv(FE_DFL_ENV);
#if SORVENAT_FP_STATE_IN_MXCSR
    _mm_setcsr(kDefaultControl);
#endif
  }
  ~DefaultFloatingPointEnvironment() {
    std::fesetenv(&caller_);
#if SORVENAT_FP_STATE_IN_MXCSR
    _mm_setcsr(caller_control_);
#endif
  }
  DefaultFloatingPointEnvironment(const DefaultFloatingPointEnvironment&) = delete;
  DefaultFloatingPointEnvironment& operator=(const DefaultFloatingPointEnvironment&) = delete;

 private:
#if SORVENAT_FP_STATE_IN_MXCSR
  // Every exception masked, round to nearest, neither FTZ nor DAZ, no flag.
  static constexpr unsigned kDefaultControl = 0x1F80u;
  unsigned caller_control_ = 0;
#endif
  std::fenv_t caller_;
};

}  // namespace sorvenat
