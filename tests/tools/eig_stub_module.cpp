// A stand-in for the sorvenat_eig module file, for sorvenat-run's own tests
// while no such module is built here: the same entry point and host calls,
// [lambda, Q] = sorvenat_eig(d, z, rho) over rank_one_eig, with only the
// checks the tool's tests reach. Identifiers follow sorvenat's for the same
// faults.
#include <cstddef>
#include <cstring>
#include <new>
#include <span>

#include "eig/rank_one_eig.h"
#include "gateway/mex_api.h"

namespace {

struct Fault {
  const char* identifier = nullptr;
  const char* message = nullptr;
};

bool is_real_full_double(const mx_pointer* array) {
  return MXISDOUBLE(array) != 0 && MXISCOMPLEX(array) == 0 && MXISSPARSE(array) == 0;
}

std::size_t element_count(const mx_pointer* array) {
  return static_cast<std::size_t>(MX_GETM(array)) * static_cast<std::size_t>(MX_GETN(array));
}

mx_pointer new_matrix(mx_int rows, mx_int cols) {
  const mx_int real = 0;
  return MX_CREATE_DOUBLE_MATRIX(&rows, &cols, &real);
}

Fault status_fault(sorvenat::EigStatus status) {
  switch (status) {
    case sorvenat::EigStatus::kOk:
      return {};
    case sorvenat::EigStatus::kNotFinite:
      return {"sorvenat:notFinite", "d, z and rho must be finite."};
    case sorvenat::EigStatus::kNotRepresentable:
      return {"sorvenat:rankOneOverflow", "rho*z*z' overflows."};
    case sorvenat::EigStatus::kSizeMismatch:
      return {"sorvenat:sizeMismatch", "d and z must have the same length."};
    default:
      return {"sorvenat:outOfRange", "the results could not be made sound."};
  }
}

// The whole call; out of line, so that nothing of it lives in the entry
// point's frame when the error is raised (see gateway/mex_function.cpp).
[[gnu::noinline]] Fault solve(mx_int nlhs, mx_pointer* plhs, mx_int nrhs,
                              const mx_pointer* prhs) noexcept {
  if (nrhs < 3) return {"sorvenat:notEnoughInputs", "sorvenat_eig needs d, z and rho."};
  if (nrhs > 3) return {"sorvenat:tooManyInputs", "Three inputs are taken."};
  if (nlhs > 2) return {"sorvenat:tooManyOutputs", "sorvenat_eig gives at most two outputs."};
  for (int k = 0; k < 3; ++k) {
    if (!is_real_full_double(&prhs[k]))
      return {"sorvenat:notRealFullDouble", "inputs must be real full double."};
  }
  const std::size_t n = element_count(&prhs[0]);
  if (element_count(&prhs[1]) != n)
    return {"sorvenat:sizeMismatch", "d and z must have the same length."};
  if (element_count(&prhs[2]) != 1) return {"sorvenat:rhoNotScalar", "rho must be a scalar."};
  const mx_int order = static_cast<mx_int>(n);
  plhs[0] = new_matrix(order, 1);
  const bool vectors = nlhs >= 2;
  if (vectors) plhs[1] = new_matrix(order, order);
  if (plhs[0] == 0 || (vectors && plhs[1] == 0))
    return {"sorvenat:arrayCreationFailed", "an output could not be made."};
  const std::span<const double> d(MXGETPR(&prhs[0]), n);
  const std::span<const double> z(MXGETPR(&prhs[1]), n);
  const double rho = MXGETPR(&prhs[2])[0];
  try {
    return status_fault(sorvenat::rank_one_eig(d, z, rho, std::span<double>(MXGETPR(&plhs[0]), n),
                                               vectors ? MXGETPR(&plhs[1]) : nullptr,
                                               static_cast<std::ptrdiff_t>(n)));
  } catch (const std::bad_alloc&) {
    return {"sorvenat:outOfMemory", "Memory ran out inside the module."};
  }
}

}  // namespace

SORVENAT_MEX_ENTRY void MEXFUNCTION(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs,
                                    const mx_pointer* prhs) {
  const Fault fault = solve(*nlhs, plhs, *nrhs, prhs);
  if (fault.identifier == nullptr) return;
  MEXERRMSGIDANDTXT(fault.identifier, fault.message, std::strlen(fault.identifier),
                    std::strlen(fault.message));
}
