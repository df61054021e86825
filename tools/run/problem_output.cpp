/*
 * Writes a solved problem to standard output, either as MATLAB statements with the check beside
 * them as % comments, or as name: value lines. The three public functions share no state and work
 * only from the SolvedProblem and DecompositionCheck passed in, so a caller picks the form by
 * picking the calls. The optional orthonormality figure in the check decides which wording and
 * which extra figures appear. The outputs of the call are dereferenced without a test, so the call
 * must have succeeded first.
 */
#include "tools/run/problem_output.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace sorvenat::run {
namespace {

using host::ArrayValue;

// Seventeen significant digits are enough for a double to read back as the same value. An empty
// vector becomes zeros(0, 1), which keeps its column shape in MATLAB and is a form the problem
// reader accepts.
void print_column(const char* name, const std::vector<double>& x) {
  if (x.empty()) {
    std::printf("%s = zeros(0, 1);\n", name);
    return;
  }
  std::printf("%s = [", name);
  for (std::size_t k = 0; k < x.size(); ++k) std::printf("%s%.17g", k == 0 ? "" : "; ", x[k]);
  std::printf("];\n");
}

// Row by row; a matrix of n = 3000 is some 200 MB of text, so the rows
// count as progress when they do not go to the terminal itself.
void print_matrix(const char* name, const ArrayValue& a, Progress& progress) {
  if (a.rows == 0 || a.cols == 0) {
    std::printf("%s = zeros(%d, %d);\n", name, a.rows, a.cols);
    return;
  }
  const bool tell = !is_terminal(stdout);
  const std::string phase = std::string("printing ") + name;
  std::printf("%s = [", name);
  for (std::int32_t r = 0; r < a.rows; ++r) {
    // The semicolon that ends a row is printed just before the next one, so the last row is closed
    // by the bracket alone.
    std::printf("%s\n ", r == 0 ? "" : ";");
    for (std::int32_t c = 0; c < a.cols; ++c) {
      // Entries lie column by column, so (r, c) is at c * rows + r: with 3 rows, row 1 of column 2
      // is element 7. Both factors are widened before the product, which could overflow 32 bits
      // for a large matrix.
      std::printf(" %.17g", a.real[static_cast<std::size_t>(c) * static_cast<std::size_t>(a.rows) +
                                   static_cast<std::size_t>(r)]);
    }
    if (tell) progress.report(phase.c_str(), static_cast<double>(r + 1) / a.rows);
  }
  std::printf("\n];\n");
}

// Says how much of Q the orthogonality figure covers, so that a sampled check is not read as a
// full one. With n = 3000 and 64 columns checked it begins "64 of 3000 columns", and the seed lets
// the sample be identified.
std::string orthogonality_scope(const DecompositionCheck& check, std::size_t n) {
  if (check.orthogonality_columns == n) return "all " + std::to_string(n) + " columns";
  return std::to_string(check.orthogonality_columns) + " of " + std::to_string(n) +
         " columns (the first two, the last two, the others a seeded sample, seed " +
         std::to_string(check.sample_seed) + ")";
}

// The check of a function that promises unit columns and ascending
// eigenvalues: the same figures, and Q as returned beside them.
void print_unit_columns_check(const DecompositionCheck& check, std::size_t n, bool arrowhead) {
  if (arrowhead) {
    std::printf(
        "%% check of A = [diag(d) z; z' alpha], A*q formed as [d.*q(1:n) + z*q(n+1); "
        "z'*q(1:n) + alpha*q(n+1)],\n");
    std::printf(
        "%% qn_i column i of Q normalised; figures in n*eps (n the order, eps = 2^-53), "
        "||A|| = max(max|d|, |alpha|) + ||z|| = %.3e:\n",
        check.norm_a);
  } else {
    std::printf("%% check of A = diag(d) + rho*z*z', A*q formed as d.*q + rho*z*(z'*q), qn_i\n");
    std::printf(
        "%% column i of Q normalised; figures in n*eps (eps = 2^-53), ||A|| = max|d| +"
        " |rho|*||z||^2 = %.3e:\n",
        check.norm_a);
  }
  std::printf("%%   residual       max_i ||A*qn_i - lambda_i*qn_i|| / ||A|| = %.3g   (limit %g)\n",
              check.residual, check.limit);
  std::printf(
      "%%   orthogonality  max_ij |qn_i'*qn_j - delta_ij|             = %.3g   (limit %g; %s)\n",
      check.orthogonality, check.limit, orthogonality_scope(check, n).c_str());
  // Dereferencing is allowed here because print_check comes this way only when orthonormality
  // holds a value; ascending must be set along with it.
  std::printf(
      "%%   orthonormality max_ij |q_i'*q_j - delta_ij|, Q as returned = %.3g   (limit %g)\n",
      *check.orthonormality, check.limit);
  std::printf("%%   lambda ascending: %s\n", *check.ascending ? "yes" : "NO");
  std::printf("%%   %s\n", check.passed ? "decomposition correct" : "DECOMPOSITION CHECK FAILED");
}

}  // namespace

void print_statements(const SolvedProblem& problem, Progress& progress) {
  print_column("d", problem.d);
  print_column("z", problem.z);
  // An empty rho has no first element to read, so its statement is left out.
  if (!problem.rho.empty()) {
    std::printf("%s = %.17g;\n", problem.arrowhead ? "alpha" : "rho", problem.rho[0]);
  }
  print_column("lambda", problem.result.outputs[0]->real);
  if (problem.outputs >= 2) print_matrix("Q", *problem.result.outputs[1], progress);
}

void print_check(const DecompositionCheck& check, const SolvedProblem& problem) {
  // The arrowhead has one row and column more than d has entries: 4 entries in d give order 5.
  const std::size_t n = problem.d.size() + (problem.arrowhead ? 1 : 0);
  if (check.orthonormality) {
    print_unit_columns_check(check, n, problem.arrowhead);
    return;
  }
  std::printf("%% check of A = diag(d) + rho*z*z', A*q formed as d.*q + rho*z*(z'*q), columns\n");
  std::printf(
      "%% of Q normalised; figures in n*eps (eps = 2^-53), ||A|| = max|d| + rho*||z||^2"
      " = %.3e:\n",
      check.norm_a);
  std::printf("%%   residual      max_i ||A*q_i - lambda_i*q_i|| / ||A|| = %.3g   (limit %g)\n",
              check.residual, kCheckLimit);
  std::printf("%%   orthogonality max_ij |q_i'*q_j - delta_ij|           = %.3g   (limit %g; %s)\n",
              check.orthogonality, kCheckLimit, orthogonality_scope(check, n).c_str());
  std::printf("%%   %s\n", check.passed ? "decomposition correct" : "DECOMPOSITION CHECK FAILED");
}

// A null check means none was made: its figures are left out and the last line reads "check:
// none".
void print_summary(const SolvedProblem& problem, const DecompositionCheck* check) {
  const std::size_t n = problem.d.size() + (problem.arrowhead ? 1 : 0);
  std::printf("n: %zu\n", n);
  std::printf("outputs: %d\n", problem.outputs);
  std::printf("seconds: %.6f\n", problem.result.entry_seconds);
  std::printf("peak_array_bytes: %" PRId64 "\n", problem.result.peak_array_bytes);
  if (check != nullptr) {
    std::printf("matrix_norm: %.6e\n", check->norm_a);
    std::printf("residual: %.4g\n", check->residual);
    std::printf("orthogonality: %.4g\n", check->orthogonality);
    std::printf("orthogonality_columns: %s\n", orthogonality_scope(*check, n).c_str());
    if (check->orthonormality) {
      std::printf("orthonormality: %.4g\n", *check->orthonormality);
      std::printf("lambda_ascending: %s\n", *check->ascending ? "yes" : "no");
    }
  }
  // The null test comes first, so passed is read only when there is a check.
  std::printf("check: %s\n", check == nullptr ? "none" : check->passed ? "passed" : "failed");
}

}  // namespace sorvenat::run
