// sorvenat_eig and sorvenat_eig_accurate: rank_one_eig (eig/
// rank_one_eig.h), normwise or relative, behind the checks the MATLAB
// function sorvenat_eig makes for one problem, in its order (the option
// changes none of them).
#include <sorvenat/sorvenat.h>

#include <cstddef>
#include <span>
#include <vector>

#include "capi/arguments.h"
#include "capi/call_guard.h"
#include "capi/call_options.h"
#include "capi/messages.h"
#include "contract/fault_messages.h"
#include "eig/rank_one_eig.h"

namespace sorvenat::capi {
namespace {

// Only kNotRepresentable writes a text here; the other failures return a bare code, and
// ensure_message in code_of_call supplies a sentence if none was kept. kOutOfRange leaves the
// switch and takes the last return.
int code_of(EigStatus status) {
  switch (status) {
    case EigStatus::kOk:
      return SORVENAT_OK;
    case EigStatus::kNotFinite:
      return SORVENAT_NOT_FINITE;
    case EigStatus::kSizeMismatch:
      return SORVENAT_SIZE_MISMATCH;
    case EigStatus::kNotRepresentable:
      return fail(SORVENAT_RANK_ONE_OVERFLOW, contract::rank_one_overflow_message());
    case EigStatus::kOutOfRange:
      break;
  }
  return SORVENAT_OUT_OF_RANGE;
}

// The order of the checks decides which code a call with several mistakes gets: options first,
// then arguments, finiteness and the order with vectors. check_arguments has to come before
// check_finite, which is the first to read d and z.
int solve_eig(const sorvenat_options* options, const double* d, const double* z, double rho,
              const Outputs& out, EigAccuracy accuracy) {
  CallContext context;
  if (const int code = context_of(options, context)) return code;
  if (const int code = check_arguments(d, z, out)) return code;
  const auto n = static_cast<index_t>(out.n);
  if (const int code = check_finite(n, d, z, rho)) return code;
  if (const int code = check_order_with_vectors(out)) return code;
  const auto size = static_cast<std::size_t>(n);
  // The copies are declared out here because d and z may point into them from now on, so they must
  // live until rank_one_eig has returned. Without them, a caller who passes overlapping arrays
  // could have its input overwritten while the solver still reads it.
  std::vector<double> d_copy, z_copy;
  d = apart_from_outputs(d, size, out, d_copy);
  z = apart_from_outputs(z, size, out, z_copy);
  // rank_one_eig checks the rank-one term itself (kNotRepresentable).
  return code_of(rank_one_eig(context, std::span<const double>(d, size),
                              std::span<const double>(z, size), rho,
                              std::span<double>(out.lambda, size), out.q, out.ldq, accuracy));
}

int eig_call(const sorvenat_options* options, std::ptrdiff_t n, const double* d, const double* z,
             double rho, double* lambda, double* q, std::ptrdiff_t ldq, EigAccuracy accuracy) {
  const Outputs out{n, lambda, q, ldq};
  // solve_eig may throw; code_of_call turns that into a code, so the outputs are marked for
  // exceptions as well as for refusals. Marking runs after the guard has ended, with the caller's
  // floating-point environment already back.
  const int code = code_of_call([&] { return solve_eig(options, d, z, rho, out, accuracy); });
  if (code != SORVENAT_OK) mark_failed(out, code);
  return code;
}

}  // namespace
}  // namespace sorvenat::capi

// Differs from sorvenat_eig_accurate_with only in the accuracy it asks for.
extern "C" int sorvenat_eig_with(const sorvenat_options* options, std::ptrdiff_t n, const double* d,
                                 const double* z, double rho, double* lambda, double* q,
                                 std::ptrdiff_t ldq) noexcept {
  using sorvenat::EigAccuracy;
  return sorvenat::capi::eig_call(options, n, d, z, rho, lambda, q, ldq, EigAccuracy::kNormwise);
}

extern "C" int sorvenat_eig_accurate_with(const sorvenat_options* options, std::ptrdiff_t n,
                                          const double* d, const double* z, double rho,
                                          double* lambda, double* q, std::ptrdiff_t ldq) noexcept {
  using sorvenat::EigAccuracy;
  return sorvenat::capi::eig_call(options, n, d, z, rho, lambda, q, ldq, EigAccuracy::kRelative);
}

// Null options leave the context as the environment sets it.
extern "C" int sorvenat_eig(std::ptrdiff_t n, const double* d, const double* z, double rho,
                            double* lambda, double* q, std::ptrdiff_t ldq) noexcept {
  return sorvenat_eig_with(nullptr, n, d, z, rho, lambda, q, ldq);
}

extern "C" int sorvenat_eig_accurate(std::ptrdiff_t n, const double* d, const double* z, double rho,
                                     double* lambda, double* q, std::ptrdiff_t ldq) noexcept {
  return sorvenat_eig_accurate_with(nullptr, n, d, z, rho, lambda, q, ldq);
}
