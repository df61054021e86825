// A problem in decimal, from a file, standard input or the built-in demo,
// printed so that a MATLAB user can paste it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "decomposition_check.h"
#include "run_modes.h"

namespace sorvenat::run {
namespace {

using host::ArrayValue;

// Numbers separated by blanks, commas or semicolons; MATLAB brackets allowed.
bool parse_numbers(const std::string& line, std::vector<double>& values) {
  std::string text = line;
  for (char& c : text) {
    if (c == ',' || c == ';' || c == '[' || c == ']' || c == '\t') c = ' ';
  }
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    char* end = nullptr;
    const double x = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') return false;
    values.push_back(x);
  }
  return true;
}

void print_column(const char* name, const std::vector<double>& x) {
  if (x.empty()) {
    std::printf("%s = zeros(0, 1);\n", name);
    return;
  }
  std::printf("%s = [", name);
  for (std::size_t k = 0; k < x.size(); ++k) std::printf("%s%.17g", k == 0 ? "" : "; ", x[k]);
  std::printf("];\n");
}

void print_matrix(const char* name, const ArrayValue& a) {
  if (a.rows == 0 || a.cols == 0) {
    std::printf("%s = zeros(%d, %d);\n", name, a.rows, a.cols);
    return;
  }
  std::printf("%s = [", name);
  for (std::int32_t r = 0; r < a.rows; ++r) {
    std::printf("%s\n ", r == 0 ? "" : ";");
    for (std::int32_t c = 0; c < a.cols; ++c) {
      std::printf(" %.17g", a.real[static_cast<std::size_t>(c) * static_cast<std::size_t>(a.rows) +
                                   static_cast<std::size_t>(r)]);
    }
  }
  std::printf("\n];\n");
}

// Accepted when both measures stay within a small multiple of the rounding
// level of the matrix.
bool print_check(const std::vector<double>& d, const std::vector<double>& z, double rho,
                 const std::vector<double>& lambda, const ArrayValue& q) {
  const DecompositionCheck check = check_decomposition(d, z, rho, lambda, q.real);
  const double n = static_cast<double>(d.size());
  const double eps = std::numeric_limits<double>::epsilon();
  const double residual_limit = 100.0 * n * eps * std::fmax(check.matrix_norm, 1e-300);
  const double orthogonality_limit = 100.0 * n * eps;
  const bool ok = check.residual <= residual_limit && check.orthogonality <= orthogonality_limit;
  std::printf("%% check against the dense A = diag(d) + rho*z*z', columns of Q normalised:\n");
  std::printf("%%   max_i ||A*q_i - lambda_i*q_i|| = %.3e   (||A||_F = %.3e, limit %.3e)\n",
              check.residual, check.matrix_norm, residual_limit);
  std::printf("%%   ||Q'*Q - I||_F                = %.3e   (limit %.3e)\n", check.orthogonality,
              orthogonality_limit);
  std::printf("%%   %s\n", ok ? "decomposition correct" : "DECOMPOSITION CHECK FAILED");
  return ok;
}

int solve_and_print(host::Module& module, const std::vector<double>& d,
                    const std::vector<double>& z, const std::vector<double>& rho,
                    bool want_vectors) {
  const ArrayValue rho_array =
      ArrayValue::matrix(rho.empty() ? 0 : 1, static_cast<std::int32_t>(rho.size()), rho);
  const host::CallResult result =
      module.call(want_vectors ? 2 : 1, {ArrayValue::column(d), ArrayValue::column(z), rho_array});
  if (report_faults(result)) return 1;
  if (result.raised) {
    report_error(result);
    return 1;
  }
  print_column("d", d);
  print_column("z", z);
  if (!rho.empty()) std::printf("rho = %.17g;\n", rho[0]);
  print_column("lambda", result.outputs[0]->real);
  if (!want_vectors) return 0;
  print_matrix("Q", *result.outputs[1]);
  if (d.empty()) return 0;
  return print_check(d, z, rho[0], result.outputs[0]->real, *result.outputs[1]) ? 0 : 1;
}

}  // namespace

int run_problem(host::Module& module, std::istream& in, bool want_vectors) {
  std::vector<std::vector<double>> vectors;
  std::string line;
  while (std::getline(in, line)) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#' || line[first] == '%') continue;
    std::vector<double> values;
    if (!parse_numbers(line, values)) {
      std::fprintf(stderr, "sorvenat-run: not a list of numbers: %s\n", line.c_str());
      return 2;
    }
    vectors.push_back(std::move(values));
  }
  if (vectors.size() != 3) {
    std::fprintf(stderr,
                 "sorvenat-run: expected three lines (d, z, rho), got %zu non-empty lines\n",
                 vectors.size());
    return 2;
  }
  return solve_and_print(module, vectors[0], vectors[1], vectors[2], want_vectors);
}

int run_demo(host::Module& module) {
  // Poles of both signs, one pair close together, and a z of length below 1.
  const std::vector<double> d = {-2.0, -0.5, 0.0, 0.125, 1.25, 3.0};
  const std::vector<double> z = {0.3, -0.4, 0.2, 0.5, -0.3, 0.4};
  const std::vector<double> rho = {1.5};
  std::printf("%% [lambda, Q] = sorvenat(d, z, rho): eigenvalues and eigenvectors of\n");
  std::printf("%% diag(d) + rho*z*z' through the module file and the stand-in host.\n");
  return solve_and_print(module, d, z, rho, true);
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
