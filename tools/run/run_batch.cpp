// Batch mode: one module call per input line, in the hex exchange format
// (N, rho, d and z in, lambda, Q and for sorvenat the caller's z out, or
// "error <identifier>"). See docs/development.md, "Batch lines".
#include <charconv>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "tools/common/hex_double.h"
#include "tools/run/exit_status.h"
#include "tools/run/run_modes.h"

namespace sorvenat::run {
namespace {

using host::ArrayValue;
using textio::format_hex_list;

// A case from parse_case has d and z of the same length, N.
struct BatchCase {
  int nlhs = 0;
  std::vector<double> d, z;
  double rho = 0.0;
};

// The whole field must be the number: "12x" stops short of the end and is refused, as are an empty
// field, a leading plus sign and a value beyond long long.
std::optional<long long> parse_integer(std::string_view field) {
  long long value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// "field 5 (D_2) 'xyz' is not <what>".
std::string bad_field(std::size_t index, const std::string& name, std::string_view field,
                      const char* what) {
  return "field " + std::to_string(index + 1) + " (" + name + ") '" + std::string(field) +
         "' is not " + what;
}

constexpr const char* kHex = "a double as 16 hex digits";

// The case of a line, or nothing with why saying which field is wrong.
std::optional<BatchCase> parse_case(const std::vector<std::string_view>& fields, std::string& why) {
  if (fields.size() < 3) {
    why = "expected NLHS N RHO D_1..D_N Z_1..Z_N, got " + std::to_string(fields.size()) + " fields";
    return std::nullopt;
  }
  const auto nlhs = parse_integer(fields[0]);
  // Checked here because the value is narrowed to int below. Negative counts pass and go to the
  // module as given.
  if (!nlhs || *nlhs < INT32_MIN || *nlhs > INT32_MAX) {
    why = bad_field(0, "NLHS", fields[0], "an integer");
    return std::nullopt;
  }
  const auto n = parse_integer(fields[1]);
  if (!n || *n < 0) {
    why = bad_field(1, "N", fields[1], "a count (an integer >= 0)");
    return std::nullopt;
  }
  const auto rho = textio::parse_hex_double(fields[2]);
  if (!rho) {
    why = bad_field(2, "RHO", fields[2], kHex);
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(*n);
  // N = 2 needs 3 + 4 = 7 fields. The exact match keeps the indexing below within the fields.
  if (fields.size() != 3 + 2 * size) {
    why = "N = " + std::to_string(size) + " needs " + std::to_string(3 + 2 * size) +
          " fields (NLHS N RHO, then N of D and N of Z), got " + std::to_string(fields.size());
    return std::nullopt;
  }
  BatchCase c;
  c.nlhs = static_cast<int>(*nlhs);
  c.rho = *rho;
  // One pass fills both vectors. With N = 2, k = 0 and 1 go to d, 2 and 3 to z; a bad value at k =
  // 3 is reported as field 7 (Z_2).
  for (std::size_t k = 0; k < 2 * size; ++k) {
    const auto x = textio::parse_hex_double(fields[3 + k]);
    if (!x) {
      const std::string name =
          (k < size ? "D_" : "Z_") + std::to_string((k < size ? k : k - size) + 1);
      why = bad_field(3 + k, name, fields[3 + k], kHex);
      return std::nullopt;
    }
    (k < size ? c.d : c.z).push_back(*x);
  }
  return c;
}

std::string values_of(const std::optional<ArrayValue>& array) {
  // An output the module did not assign becomes empty text, not an error.
  return array ? format_hex_list(array->real.data(), array->real.size()) : std::string();
}

// The output line of a clean call.
std::string result_line(const host::CallResult& result, int nlhs, ModuleFunction function) {
  const std::string lambda = values_of(result.outputs[0]);
  if (promises_unit_columns(function))
    return nlhs >= 2 ? lambda + " | " + values_of(result.outputs[1]) : lambda;
  // With fewer than two outputs the middle part stays empty but keeps its separators, so z is
  // still the third part.
  const std::string q = nlhs >= 2 ? values_of(result.outputs[1]) : std::string();
  // Index 1 is z, the second array that call_inputs builds.
  return lambda + " | " + q + " | " + values_of(result.inputs_after[1]);
}

}  // namespace

int run_batch(host::Module& module, std::istream& in, ModuleFunction function, bool accurate) {
  std::string line;
  long line_number = 0;
  int status = kExitOk;
  // Each line with fields gives one output line, failures included, so results pair with cases in
  // order. A line without fields gives none but still counts in line_number.
  while (std::getline(in, line)) {
    ++line_number;
    const auto fields = textio::input_fields(line);
    if (fields.empty()) continue;
    std::string why;
    const auto c = parse_case(fields, why);
    if (!c) {
      std::fprintf(stderr, "sorvenat-run: line %ld: malformed case: %s\n", line_number,
                   why.c_str());
      std::cout << "error malformed\n";
      // Bad input does not replace an earlier host fault, whereas a host fault below replaces bad
      // input.
      if (status == kExitOk) status = kExitBadInput;
      continue;
    }
    const host::CallResult result =
        module.call(c->nlhs, call_inputs(c->d, c->z, ArrayValue::scalar(c->rho), accurate));
    // Tested before raised, so a call with both a fault and an error is reported as a host fault.
    if (report_faults(result)) {
      std::cout << "error host-fault\n";
      status = kExitHostFault;
      continue;
    }
    // An error the module raises is a result of the case like any other and leaves the exit status
    // alone.
    if (result.raised) {
      std::cout << "error " << result.identifier << '\n';
      continue;
    }
    std::cout << result_line(result, c->nlhs, function) << '\n';
  }
  std::cout.flush();
  return status;
}

}  // namespace sorvenat::run
