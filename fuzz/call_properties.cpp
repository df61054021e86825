/*
 * Judges one call of a loaded module by what it leaves behind and returns, giving an empty string
 * for a pass and a description of the first broken property otherwise. The two call checkers count
 * live arrays just before and after the call, then apply the shared checks for host faults, leaks
 * and error identifiers. A raised error that passes those ends the check as a success, so the
 * shape and value checks see only calls that returned. The sorvenat_eig path may run a second call
 * with an added option. Modules come from a path fixed at build time unless an environment
 * variable overrides it.
 */
#include "fuzz/call_properties.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/host_arrays.h"

namespace sorvenat::fuzz {
namespace {

// The shape is settled first, because the loop indexes lambda by the length of d. With d = (0, 1,
// 2, 3), lambda(2) must lie in [1, 2].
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
    // Comparisons are written as !(a <= b) rather than a > b so that a NaN in d also fails: a call
    // that returned for such a d is reported.
    if (!(d.real[i] <= l)) return at + " lies below d(i)";
    // The last eigenvalue has no upper neighbour in d, so it is bounded only from below.
    if (i + 1 < n && !(l <= d.real[i + 1])) return at + " lies above d(i+1)";
    if (i > 0 && !(lambda.real[i - 1] <= l)) return at + " is not ascending";
  }
  return {};
}

// Reached only when nothing was raised, so a wrong number of inputs or outputs is itself the
// failure here: the module should have refused it. Lambda is required even for nlhs = 0.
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

// n and p as sorvenat_eig reads them from d: a vector (or []) is one
// problem of its length, an n-by-p matrix p problems of order n.
void eig_order_and_pages(const host::ArrayValue& d, std::int64_t& n, std::int64_t& pages) {
  // A 1-by-5 d gives n = 5 and one page, 5-by-3 gives n = 5 and three pages, 0-by-0 gives n = 0
  // and one page, but 0-by-3 gives n = 0 and three pages.
  if (d.rows == 1 || d.cols == 1 || (d.rows == 0 && d.cols == 0)) {
    n = static_cast<std::int64_t>(d.real.size());
    pages = 1;
  } else {
    n = d.rows;
    pages = d.cols;
  }
}

// The char row 'accurate', the one fourth input sorvenat_eig takes.
bool is_accurate_option(const host::ArrayValue& option) {
  const std::string text = "accurate";
  // The length is compared here so that the loop below can index both sides by the same k.
  if (option.array_class != host::ArrayClass::kChar || option.rows != 1 || !option.higher.empty() ||
      option.real.size() != text.size()) {
    return false;
  }
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (option.real[k] != static_cast<double>(text[k])) return false;
  }
  return true;
}

// Unlike check_lambda this does not test interlacing with d, only shape, finiteness and order.
std::string check_eig_returned(const FuzzCall& call, const host::CallResult& result) {
  const bool option = call.inputs.size() == 4 && is_accurate_option(call.inputs[3]);
  if (call.inputs.size() != 3 && !option) {
    return "returned without exactly three inputs (or a fourth, 'accurate')";
  }
  if (call.nlhs > 2) return "returned with more than two outputs requested";
  std::int64_t n = 0;
  std::int64_t pages = 1;
  eig_order_and_pages(call.inputs[0], n, pages);
  if (result.outputs.empty() || !result.outputs[0]) return "returned without lambda";
  const host::ArrayValue& lambda = *result.outputs[0];
  if (lambda.array_class != host::ArrayClass::kDouble || lambda.is_complex || lambda.is_sparse) {
    return "lambda is not a real full double array";
  }
  if (lambda.rows != n || lambda.cols != pages || !lambda.higher.empty()) {
    return "lambda is " + std::to_string(lambda.rows) + "-by-" + std::to_string(lambda.cols) +
           ", expected " + std::to_string(n) + "-by-" + std::to_string(pages);
  }
  for (std::size_t k = 0; k < lambda.real.size(); ++k) {
    const std::string at = "lambda(" + std::to_string(k + 1) + ")";
    if (!std::isfinite(lambda.real[k])) return at + " is not finite";
    // Lambda is stored column by column, so a multiple of n starts a new page and is not compared
    // with the entry before it: for n = 3, k = 3 is the first value of page 2. For n = 0 there are
    // no entries and the remainder is never taken.
    if (k % static_cast<std::size_t>(n) != 0 && !(lambda.real[k - 1] <= lambda.real[k])) {
      return at + " is not ascending";
    }
  }
  if (call.nlhs == 2) {
    if (result.outputs.size() < 2 || !result.outputs[1]) return "returned without Q";
    const host::ArrayValue& q = *result.outputs[1];
    // A single page must come back as a plain matrix with no higher dimensions; d of 4-by-3 needs
    // Q of 4-by-4 with higher = {3}.
    const std::vector<std::int32_t> higher =
        pages == 1 ? std::vector<std::int32_t>{}
                   : std::vector<std::int32_t>{static_cast<std::int32_t>(pages)};
    if (q.rows != n || q.cols != n || q.higher != higher) return "Q is not n-by-n-by-p";
    for (const double x : q.real) {
      if (!std::isfinite(x)) return "Q holds a value that is not finite";
    }
  }
  return {};
}

// The module file named by the environment variable, or the one built here;
// opened once (host::module_kept_open, which stops on a file it cannot open).
host::Module& open_once(const char* variable, const char* built_path) {
  const char* override_path = std::getenv(variable);
  return host::module_kept_open(override_path != nullptr ? override_path : built_path);
}

}  // namespace

std::string check_common(const host::CallResult& result, mx_int live_before, mx_int live_after) {
  if (!result.faults.empty()) return "host fault: " + result.faults.front();
  if (live_after != live_before) {
    return std::to_string(live_after - live_before) + " array(s) left alive after the call";
  }
  if (result.raised) {
    // rfind with start 0 can match only at the front, which makes this a prefix test.
    if (result.identifier.rfind("sorvenat:", 0) != 0) {
      return "raised an error outside sorvenat:*: " + result.error_text();
    }
    if (result.message.empty()) return "raised " + result.identifier + " without a message";
  }
  return {};
}

host::Module& eig_module_under_test() {
  return open_once("SORVENAT_EIG_MODULE", SORVENAT_EIG_MODULE_PATH);
}

std::string check_eig_call(host::Module& module, const FuzzCall& call) {
  const auto checked = [&module](const FuzzCall& c) -> std::string {
    const mx_int live_before = mxh_live_count();
    const host::CallResult result = module.call(c.nlhs, c.inputs);
    const mx_int live_after = mxh_live_count();
    if (auto fault = check_common(result, live_before, live_after); !fault.empty()) return fault;
    if (result.raised) return {};
    return check_eig_returned(c, result);
  };
  // The second call is made even if the first raised an error, as long as that error was a proper
  // one.
  if (auto fault = checked(call); !fault.empty()) return fault;
  // Three inputs are also tried with the option 'accurate', under the same
  // properties.
  if (call.inputs.size() != 3) return {};
  FuzzCall accurate = call;
  host::ArrayValue option = host::ArrayValue::row({'a', 'c', 'c', 'u', 'r', 'a', 't', 'e'});
  // The class must be char for is_accurate_option to accept the input; otherwise a call that
  // returned would be reported for its fourth input.
  option.array_class = host::ArrayClass::kChar;
  accurate.inputs.push_back(std::move(option));
  if (auto fault = checked(accurate); !fault.empty()) return "with 'accurate': " + fault;
  return {};
}

host::Module& module_under_test() {
  return open_once("SORVENAT_MODULE", SORVENAT_MODULE_PATH);
}

std::string check_call(host::Module& module, const FuzzCall& call) {
  const mx_int live_before = mxh_live_count();
  const host::CallResult result = module.call(call.nlhs, call.inputs);
  const mx_int live_after = mxh_live_count();
  if (auto fault = check_common(result, live_before, live_after); !fault.empty()) return fault;
  if (result.raised) return {};
  return check_returned(call, result);
}

}  // namespace sorvenat::fuzz
