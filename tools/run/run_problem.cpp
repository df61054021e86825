// A problem from a file, standard input or the built-in demo: read, solved
// through the module, printed, and with eigenvectors checked. Reading
// (problem_text), solving (the host's call), printing (problem_output) and
// checking (decomposition_check) are separate pieces; what is particular to
// a function is the names of its inputs and outputs and the check's options.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/run/decomposition_check.h"
#include "tools/run/exit_status.h"
#include "tools/run/problem_output.h"
#include "tools/run/problem_text.h"
#include "tools/run/progress.h"
#include "tools/run/run_modes.h"

namespace sorvenat::run {
namespace {

using host::ArrayValue;

// [lambda, Q] = sorvenat(d, z, rho), the same of sorvenat_eig, and
// sorvenat_arrow(d, z, alpha).
const FunctionNames& input_output_names(ModuleFunction function) {
  static const FunctionNames names{{"d", "z", "rho"}, {"lambda", "Q"}};
  static const FunctionNames arrow_names{{"d", "z", "alpha"}, {"lambda", "Q"}};
  return is_arrowhead(function) ? arrow_names : names;
}

host::CallResult solve(host::Module& module, int outputs, const std::vector<double>& d,
                       const std::vector<double>& z, const std::vector<double>& rho, bool accurate,
                       Progress& progress) {
  const ArrayValue rho_array =
      ArrayValue::matrix(rho.empty() ? 0 : 1, static_cast<std::int32_t>(rho.size()), rho);
  host::CallResult result;
  progress.while_running(
      "solving", [&] { result = module.call(outputs, call_inputs(d, z, rho_array, accurate)); });
  return result;
}

DecompositionCheck check(const SolvedProblem& problem, ModuleFunction function,
                         Progress& progress) {
  const CheckOptions options{.unit_columns = promises_unit_columns(function)};
  const CheckProgress report = [&progress](const char* phase, double fraction) {
    progress.report(phase, fraction);
  };
  const std::vector<double>& lambda = problem.result.outputs[0]->real;
  const std::vector<double>& q = problem.result.outputs[1]->real;
  if (is_arrowhead(function)) {
    return check_arrowhead_decomposition(problem.d, problem.z, problem.rho[0], lambda, q, options,
                                         report);
  }
  return check_decomposition(problem.d, problem.z, problem.rho[0], lambda, q, options, report);
}

int solve_and_report(host::Module& module, const std::vector<double>& d,
                     const std::vector<double>& z, const std::vector<double>& rho,
                     const ProblemOptions& options, Progress& progress) {
  const int outputs = options.want_vectors ? 2 : 1;
  const host::CallResult result = solve(module, outputs, d, z, rho, options.accurate, progress);
  if (report_faults(result)) return kExitHostFault;
  if (result.raised) {
    report_error(result);
    return kExitModuleError;
  }
  for (int k = 0; k < outputs; ++k) {
    if (!result.outputs[static_cast<std::size_t>(k)]) {
      std::fprintf(stderr, "sorvenat-run: the module assigned no output %d\n", k + 1);
      return kExitHostFault;
    }
  }
  const SolvedProblem problem{d, z, rho, result, outputs, is_arrowhead(options.function)};
  // A clean call with two outputs has a d of n elements, an n-by-n Q and a
  // scalar rho.
  const bool checked = options.want_vectors && !d.empty();
  DecompositionCheck figures;
  if (options.summary) {
    if (checked) figures = check(problem, options.function, progress);
    print_summary(problem, checked ? &figures : nullptr);
  } else {
    print_statements(problem, progress);
    if (checked) {
      std::fflush(stdout);
      figures = check(problem, options.function, progress);
      print_check(figures, problem);
    }
  }
  std::fflush(stdout);
  return checked && !figures.passed ? kExitCheckFailed : kExitOk;
}

}  // namespace

std::vector<ArrayValue> call_inputs(const std::vector<double>& d, const std::vector<double>& z,
                                    ArrayValue rho, bool accurate) {
  std::vector<ArrayValue> inputs = {ArrayValue::column(d), ArrayValue::column(z), std::move(rho)};
  if (accurate) {
    const std::string option = "accurate";
    ArrayValue text = ArrayValue::row(std::vector<double>(option.begin(), option.end()));
    text.array_class = host::ArrayClass::kChar;
    inputs.push_back(std::move(text));
  }
  return inputs;
}

int run_problem(host::Module& module, std::istream& in, const ProblemOptions& options) {
  Progress progress(options.progress);
  std::vector<Statement> statements;
  std::vector<std::vector<double>> inputs;
  std::string error;
  if (!read_statements(in, statements, error) ||
      !bind_inputs(statements, input_output_names(options.function), inputs, error)) {
    std::fprintf(stderr, "sorvenat-run: %s\n", error.c_str());
    return kExitBadInput;
  }
  return solve_and_report(module, inputs[0], inputs[1], inputs[2], options, progress);
}

int run_demo(host::Module& module, ModuleFunction function) {
  const bool general = function != ModuleFunction::kSorvenat;
  // sorvenat: poles of both signs, one pair close together, and a z of
  // length below 1. sorvenat_eig: what sorvenat refuses, d out of order with
  // a repeated pole, a zero weight and rho < 0.
  const std::vector<double> d = general ? std::vector<double>{1.25, -2.0, 0.125, -0.5, 0.125, 3.0}
                                        : std::vector<double>{-2.0, -0.5, 0.0, 0.125, 1.25, 3.0};
  const std::vector<double> z = general ? std::vector<double>{0.3, -0.4, 0.5, 0.0, 0.2, 0.4}
                                        : std::vector<double>{0.3, -0.4, 0.2, 0.5, -0.3, 0.4};
  const std::vector<double> rho = {general ? -1.5 : 1.5};
  const char* name = function_name(function);
  const char* scalar = scalar_name(function);
  std::printf("%% [lambda, Q] = %s(d, z, %s): eigenvalues and eigenvectors of\n", name, scalar);
  std::printf("%% %s through the module file and the stand-in host.\n",
              is_arrowhead(function) ? "[diag(d) z; z' alpha]" : "diag(d) + rho*z*z'");
  Progress progress(false);
  return solve_and_report(module, d, z, rho,
                          ProblemOptions{.function = function, .want_vectors = true}, progress);
}

void report_error(const host::CallResult& result) {
  std::fprintf(stderr, "sorvenat-run: %s\n", result.error_text().c_str());
}

bool report_faults(const host::CallResult& result) {
  for (const auto& fault : result.faults)
    std::fprintf(stderr, "sorvenat-run: host fault: %s\n", fault.c_str());
  return !result.faults.empty();
}

}  // namespace sorvenat::run
