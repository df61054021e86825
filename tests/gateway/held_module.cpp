// A module with the shared entry point whose call pauses where its host
// says (tests/gateway/held_call.h), so that the host can unload it from
// another thread while the call is inside.
#include <atomic>
#include <optional>

#include "driver/parallel_for.h"
#include "gateway/gateway.h"
#include "tests/gateway/held_call.h"

namespace sorvenat::gateway {

namespace {

std::optional<GatewayError> run_held(const mx_int* /*nlhs*/, mx_pointer* /*plhs*/,
                                     const mx_int* /*nrhs*/, const mx_pointer* prhs) {
  auto& held = *reinterpret_cast<test::HeldCall*>(prhs[0]);
  std::atomic<int> runs{0};
  parallel_for(held.threads, [&](int) { ++runs; });
  held.pause(held.context);
  parallel_for(held.threads, [&](int) { ++runs; });
  held.tasks_run = runs.load();
  return std::nullopt;
}

}  // namespace

const GatewayFunction kModuleFunction = run_held;

}  // namespace sorvenat::gateway
