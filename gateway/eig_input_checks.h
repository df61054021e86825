// Everything sorvenat_eig and sorvenat_arrow check before they create a
// single array.
#pragma once

#include <complex>
#include <cstdint>
#include <optional>

#include "gateway/complex_arrays.h"
#include "gateway/gateway_error.h"
#include "gateway/mex_api.h"
#include "solver/types.h"

namespace sorvenat::gateway {

// The two problems solved page by page: diag(d) + rho*z*z' (sorvenat_eig)
// and the arrowhead [diag(d) z; z' alpha] of order n + 1 (sorvenat_arrow);
// z^H in place of z' for a complex z.
enum class EigForm { kRankOne, kArrowhead };

// What the messages call the inputs of a form: d, z and rho or alpha.
struct FormNames {
  const char* inputs[3];  // by position
  const char* finite;     // the inputs that must be finite, as messages list them
  const char* empty_id;   // the scalar input is empty
  const char* size_id;    // the scalar input is neither a scalar nor one per page
};
const FormNames& names_of(EigForm form);

// p independent problems: page k is d(:,k), z(:,k) and the scalar(k) (rho
// or alpha; the scalar(1) for every page when it is a scalar).
struct EigProblem {
  EigForm form = EigForm::kRankOne;
  index_t n = 0;                   // elements of d(:,k)
  index_t order = 0;               // order of each page's matrix: n, or n + 1
  std::int64_t pages = 1;          // p
  bool want_vectors = false;       // nlhs = 2: Q is returned
  const double* d = nullptr;       // the caller's data, n*p elements (null when none)
  const double* z = nullptr;       // a real z (null when none or complex)
  bool complex = false;            // z is complex: Q is complex too
  ComplexInput z_complex;          // its n*p elements
  const double* scalar = nullptr;  // 1 or p elements
  bool scalar_per_page = false;    // p elements
  bool accurate = false;           // the fourth input 'accurate': full relative accuracy
};

// The one option these functions know, as their fourth input.
inline constexpr char kAccurateOption[] = "accurate";

// Reads the caller's arrays without changing them. Either the problem is
// sound and described in problem, or the first fault found is returned.
std::optional<GatewayError> check_eig_inputs(EigForm form, mx_int nlhs, mx_int nrhs,
                                             const mx_pointer* prhs, EigProblem& problem);

}  // namespace sorvenat::gateway
