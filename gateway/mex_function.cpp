// The module's one export. Nothing thrown inside may leave it: an exception
// crossing into the host (another runtime, perhaps another compiler) could
// not be caught there, so whatever escapes becomes an error report.
#include <exception>
#include <new>

#include "gateway.h"
#include "mex_api.h"

SORVENAT_MEX_ENTRY void MEXFUNCTION(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs,
                                    const mx_pointer* prhs) {
  try {
    sorvenat::gateway::run_gateway(nlhs, plhs, nrhs, prhs);
  } catch (const std::bad_alloc&) {
    MEXERRMSGIDANDTXT("sorvenat:outOfMemory", "sorvenat ran out of memory.");
  } catch (...) {
    MEXERRMSGIDANDTXT("sorvenat:internalError", "sorvenat failed unexpectedly.");
  }
}
