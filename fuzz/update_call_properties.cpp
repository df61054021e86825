/*
 * Judges one decoded call of the sorvenat_update module. The host's live-array count is read on
 * both sides of the call, the shared checks compare the two and look at the result, and the
 * outputs are examined only if the call returned without raising an error. The verdict is a
 * string: empty when the call behaved, otherwise the first property found broken.
 */
#include "fuzz/update_call_properties.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "fuzz/call_properties.h"
#include "host/host_arrays.h"

namespace sorvenat::fuzz {
namespace {

std::string check_update_returned(const FuzzCall& call, const host::CallResult& result) {
  if (call.inputs.size() != 4) return "returned without exactly four inputs";
  if (call.nlhs > 2) return "returned with more than two outputs requested";
  // inputs[0] can be read because the count of four was checked above; n counts its elements, so a
  // row lambda0 must also give a column lambda.
  const auto n = static_cast<std::int64_t>(call.inputs[0].real.size());
  if (result.outputs.empty() || !result.outputs[0]) return "returned without lambda";
  const host::ArrayValue& lambda = *result.outputs[0];
  if (lambda.array_class != host::ArrayClass::kDouble || lambda.is_complex || lambda.is_sparse) {
    return "lambda is not a real full double array";
  }
  if (lambda.rows != n || lambda.cols != 1) {
    return "lambda is " + std::to_string(lambda.rows) + "-by-" + std::to_string(lambda.cols) +
           ", expected " + std::to_string(n) + "-by-1";
  }
  for (std::size_t i = 0; i < lambda.real.size(); ++i) {
    const std::string at = "lambda(" + std::to_string(i + 1) + ")";
    if (!std::isfinite(lambda.real[i])) return at + " is not finite";
    // Equal neighbours pass, since eigenvalues may repeat. The index is 1-based as in MATLAB: {1,
    // 3, 2} is reported at lambda(3).
    if (i > 0 && !(lambda.real[i - 1] <= lambda.real[i])) return at + " is not ascending";
  }
  if (call.nlhs == 2) {
    if (result.outputs.size() < 2 || !result.outputs[1]) return "returned without U";
    const host::ArrayValue& u = *result.outputs[1];
    if (u.rows != n || u.cols != n || !u.higher.empty()) return "U is not n-by-n";
    for (const double x : u.real) {
      if (!std::isfinite(x)) return "U holds a value that is not finite";
    }
  }
  return {};
}

}  // namespace

host::Module& update_module_under_test() {
  const char* override_path = std::getenv("SORVENAT_UPDATE_MODULE");
  return host::module_kept_open(override_path != nullptr ? override_path
                                                         : SORVENAT_UPDATE_MODULE_PATH);
}

std::string check_update_call(host::Module& module, const FuzzCall& call) {
  const mx_int live_before = mxh_live_count();
  const host::CallResult result = module.call(call.nlhs, call.inputs);
  const mx_int live_after = mxh_live_count();
  if (auto fault = check_common(result, live_before, live_after); !fault.empty()) return fault;
  // A raised error is a permitted outcome, already judged by check_common, so the output rules do
  // not apply to it.
  if (result.raised) return {};
  return check_update_returned(call, result);
}

}  // namespace sorvenat::fuzz
