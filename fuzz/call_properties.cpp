#include "call_properties.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host_arrays.h"

namespace sorvenat::fuzz {
namespace {

std::string check_lambda(const host::ArrayValue& d, const host::ArrayValue& lambda) {
  const std::size_t n = d.real.size();
  if (lambda.array_class != host::ArrayClass::kDouble || lambda.is_complex || lambda.is_sparse) {
    return "lambda is not a real full double array";
  }
  if (static_cast<std::size_t>(lambda.rows) != n || lambda.cols != 1) {
    return "lambda is " + std::to_string(lambda.rows) + "-by-" + std::to_string(lambda.cols) +
           ", expected " + std::to_string(n) + "-by-1";
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double l = lambda.real[i];
    const std::string at = "lambda(" + std::to_string(i + 1) + ") = " + std::to_string(l);
    if (!std::isfinite(l)) return at + " is not finite";
    if (!(d.real[i] <= l)) return at + " lies below d(i)";
    if (i + 1 < n && !(l <= d.real[i + 1])) return at + " lies above d(i+1)";
    if (i > 0 && !(lambda.real[i - 1] <= l)) return at + " is not ascending";
  }
  return {};
}

std::string check_returned(const FuzzCall& call, const host::CallResult& result) {
  if (call.inputs.size() < 3) return "returned with fewer than three inputs";
  if (call.inputs.size() > 3) return "returned with more than three inputs";
  if (call.nlhs > 2) return "returned with more than two outputs requested";
  const host::ArrayValue& d = call.inputs[0];
  if (result.outputs.empty() || !result.outputs[0]) return "returned without lambda";
  if (auto fault = check_lambda(d, *result.outputs[0]); !fault.empty()) return fault;
  if (call.nlhs == 2) {
    if (result.outputs.size() < 2 || !result.outputs[1]) return "returned without Q";
    const host::ArrayValue& q = *result.outputs[1];
    const auto n = static_cast<std::int32_t>(d.real.size());
    if (q.rows != n || q.cols != n) return "Q is not n-by-n";
  }
  return {};
}

}  // namespace

host::Module& module_under_test() {
  static const std::unique_ptr<host::Module> opened = [] {
    const char* override_path = std::getenv("SORVENAT_MODULE");
    const std::string path = override_path != nullptr ? override_path : SORVENAT_MODULE_PATH;
    std::string why;
    auto m = host::Module::open(path, why);
    if (!m) std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), why.c_str());
    return m;
  }();
  if (!opened) std::abort();
  return *opened;
}

std::string check_call(host::Module& module, const FuzzCall& call) {
  const mx_int live_before = mxh_live_count();
  const host::CallResult result = module.call(call.nlhs, call.inputs);
  const mx_int live_after = mxh_live_count();

  if (!result.faults.empty()) return "host fault: " + result.faults.front();
  if (live_after != live_before) {
    return std::to_string(live_after - live_before) + " array(s) left alive after the call";
  }
  if (result.raised) {
    if (result.identifier.rfind("sorvenat:", 0) != 0) {
      return "raised an error outside sorvenat:*: " + result.error_text();
    }
    if (result.message.empty()) return "raised " + result.identifier + " without a message";
    return {};
  }
  return check_returned(call, result);
}

}  // namespace sorvenat::fuzz
