// The caller's floating-point modes for the length of a scope: a rounding
// direction and, on x86, SSE's flush-to-zero and denormals-are-zero.
#pragma once

#include <cfenv>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace sorvenat::testing {

struct FloatingPointModes {
  int rounding;  // FE_TONEAREST, FE_TOWARDZERO, ...
  bool flush;    // flush-to-zero and denormals-are-zero (x86 only)
};

// Whether this build can set flush-to-zero and denormals-are-zero.
inline constexpr bool kCanFlush =
#if defined(__SSE2__)
    true;
#else
    false;
#endif

#if defined(__SSE2__)
inline constexpr unsigned kFlushBits = 0x8040u;  // MXCSR: FTZ (bit 15), DAZ (bit 6)
#endif

// Sets the modes as a caller would (fesetround, and the MXCSR bits for the
// flush modes, which have no portable call), and restores the caller's on
// leaving.
class ScopedModes {
 public:
  explicit ScopedModes(const FloatingPointModes& modes) {
    std::fegetenv(&saved_);
#if defined(__SSE2__)
    saved_mxcsr_ = _mm_getcsr();
#endif
    std::fesetround(modes.rounding);
#if defined(__SSE2__)
    if (modes.flush) _mm_setcsr(_mm_getcsr() | kFlushBits);
#endif
  }
  ~ScopedModes() {
    std::fesetenv(&saved_);
#if defined(__SSE2__)
    _mm_setcsr(saved_mxcsr_);
#endif
  }
  ScopedModes(const ScopedModes&) = delete;
  ScopedModes& operator=(const ScopedModes&) = delete;

 private:
  std::fenv_t saved_;
#if defined(__SSE2__)
  unsigned saved_mxcsr_ = 0;
#endif
};

// The modes that govern this thread's double arithmetic: on x86 the
// rounding control and flush bits of MXCSR (SSE2 does all of it, on 32-bit
// builds too), elsewhere the rounding direction.
inline unsigned observed_modes() {
#if defined(__SSE2__)
  return _mm_getcsr() & (0x6000u | kFlushBits);
#else
  return static_cast<unsigned>(std::fegetround());
#endif
}

}  // namespace sorvenat::testing
