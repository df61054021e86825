// sorvenat-run for sorvenat_update(lambda0, U0, V, rho): its problem file,
// its batch lines and its check (B*U and U'U by products, no n-by-n B). See
// docs/development.md, "The update's files and lines".
#include <Eigen/Dense>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/common/hex_double.h"
#include "tools/run/decomposition_check.h"
#include "tools/run/exit_status.h"
#include "tools/run/problem_text.h"
#include "tools/run/run_modes.h"

namespace sorvenat::run {
namespace {

using host::ArrayValue;

// u0 holds n*n values and v holds n*k. The length of rho is separate: batch lines give exactly k
// values, but a problem file's rho is kept at the length written, and check_update applies a
// single value to all k terms.
struct UpdateInputs {
  std::int32_t n = 0;
  std::int32_t k = 0;
  std::vector<double> lambda0, u0, v, rho;  // u0 and v column-major
};

// The order is that of the module's arguments. rho goes in as a row of its own length, not of k,
// so an empty one is 1-by-0.
std::vector<ArrayValue> arrays_of(const UpdateInputs& in) {
  return {ArrayValue::column(in.lambda0), ArrayValue::matrix(in.n, in.n, in.u0),
          ArrayValue::matrix(in.n, in.k, in.v),
          ArrayValue::matrix(1, static_cast<std::int32_t>(in.rho.size()), in.rho)};
}

// --- problem file ---

// The printed form: lambda0 = [...]; U0 = [...]; V = [...] (or zeros(n, 0));
// rho = [...]; in any order, lambda and U passed over, as the tool prints a
// result, so that it reads back as its problem.
bool inputs_from_assignments(const std::vector<Statement>& statements, UpdateInputs& in,
                             std::string& error) {
  // The position of a name here is its index in given, which the reads of given[0] to given[3]
  // below rely on.
  const char* const names[4] = {"lambda0", "U0", "V", "rho"};
  const Statement* given[4] = {nullptr, nullptr, nullptr, nullptr};
  for (const Statement& s : statements) {
    if (s.name.empty()) {
      error = "line " + std::to_string(s.line) +
              ": plain lines of numbers and NAME = VALUE assignments are mixed";
      return false;
    }
    // A name that is not found gives 4, one past the last index.
    const auto k = std::find(names, names + 4, s.name) - names;
    if (k == 4) {
      // Results are skipped before the test for duplicates, so they may appear more than once.
      if (s.name == "lambda" || s.name == "U") continue;
      error = "line " + std::to_string(s.line) + ": unknown name " + s.name +
              " (the inputs are lambda0, U0, V, rho)";
      return false;
    }
    if (given[k] != nullptr) {
      error = "line " + std::to_string(s.line) + ": " + s.name + " is given a second time";
      return false;
    }
    // Points into statements, which must stay unchanged until the values have been copied out
    // below.
    given[k] = &s;
  }
  for (int k = 0; k < 4; ++k) {
    if (given[k] == nullptr) {
      error = std::string(names[k]) + " is not given";
      return false;
    }
  }
  in.lambda0 = given[0]->values;
  const std::size_t n = in.lambda0.size();
  const Statement& u0 = *given[1];
  const Statement& v = *given[2];
  const bool u0_square = u0.rows == n && u0.cols == n;
  // With n = 0 a U0 without values is accepted whatever shape it states, since an empty matrix can
  // be written in more than one way.
  if (!u0_square && !(n == 0 && u0.values.empty())) {
    error = "line " + std::to_string(u0.line) + ": U0 is " + std::to_string(u0.rows) + "-by-" +
            std::to_string(u0.cols) + "; expected n-by-n, n = " + std::to_string(n);
    return false;
  }
  // A V without values means k = 0, whatever columns its statement records, and its row count is
  // then not compared with n.
  const std::size_t k = v.values.empty() ? 0 : v.cols;
  if (!v.values.empty() && v.rows != n) {
    error = "line " + std::to_string(v.line) + ": V is " + std::to_string(v.rows) + "-by-" +
            std::to_string(v.cols) + "; expected n = " + std::to_string(n) + " rows";
    return false;
  }
  in.n = static_cast<std::int32_t>(n);
  in.k = static_cast<std::int32_t>(k);
  // Row by row as written; the module takes columns.
  in.u0.assign(n * n, 0.0);
  // Transposes the storage. U0 = [1 2; 3 4] arrives as 1 2 3 4; the 2 at i = 0, j = 1 moves from
  // index 1 to index 1*2 + 0 = 2, which gives 1 3 2 4.
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) in.u0[j * n + i] = u0.values[i * n + j];
  }
  in.v.assign(n * k, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t c = 0; c < k; ++c) in.v[c * n + i] = v.values[i * k + c];
  }
  in.rho = given[3]->values;
  return true;
}

// Reads the plain form: lambda0, then n rows of U0, then one line for each column of V, and rho
// last. The first statement decides the form; if it has a name, the whole text is handed to
// inputs_from_assignments. An empty text has no first statement and ends in the message about too
// few lines.
bool inputs_from_lines(const std::vector<Statement>& lines, UpdateInputs& in, std::string& error) {
  if (!lines.empty() && !lines.front().name.empty()) {
    return inputs_from_assignments(lines, in, error);
  }
  for (const Statement& s : lines) {
    if (s.name.empty()) continue;
    error = "line " + std::to_string(s.line) +
            ": plain lines of numbers and NAME = VALUE assignments are mixed";
    return false;
  }
  if (lines.size() < 2) {
    error = "expected at least two lines (lambda0 and rho), got " + std::to_string(lines.size());
    return false;
  }
  in.lambda0 = lines[0].values;
  const std::size_t n = in.lambda0.size();
  // Must come before k is computed, because the unsigned subtraction would wrap around with fewer
  // lines.
  if (lines.size() < n + 2) {
    error = "lambda0 has " + std::to_string(n) + " values: expected " + std::to_string(n) +
            " rows of U0 and the line of rho after it, got " + std::to_string(lines.size()) +
            " lines in all";
    return false;
  }
  // k is not written in the file but follows from the number of lines: 7 lines with n = 3 leave 7
  // - 3 - 2 = 2 columns of V between U0 and rho.
  const std::size_t k = lines.size() - n - 2;
  in.n = static_cast<std::int32_t>(n);
  in.k = static_cast<std::int32_t>(k);
  in.u0.assign(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const Statement& row = lines[1 + i];
    if (row.values.size() != n) {
      error = "line " + std::to_string(row.line) + ": row " + std::to_string(i + 1) +
              " of U0 has " + std::to_string(row.values.size()) +
              " values, expected n = " + std::to_string(n);
      return false;
    }
    // A line is a row of U0, so its values are spread n apart in the column-major array.
    for (std::size_t j = 0; j < n; ++j) in.u0[j * n + i] = row.values[j];
  }
  for (std::size_t c = 0; c < k; ++c) {
    const Statement& column = lines[1 + n + c];
    if (column.values.size() != n) {
      error = "line " + std::to_string(column.line) + ": column " + std::to_string(c + 1) +
              " of V has " + std::to_string(column.values.size()) +
              " values, expected n = " + std::to_string(n);
      return false;
    }
    // A line is already a column of V, so it is appended as it stands.
    in.v.insert(in.v.end(), column.values.begin(), column.values.end());
  }
  // Taken at any length; neither this nor the assignment form compares it with k.
  in.rho = lines.back().values;
  return true;
}

struct UpdateCheck {
  double matrix_norm = 0;    // max |lambda_i|, the 2-norm of B as the eigenvalues give it
  double residual = 0;       // max_j ||B u_j - lambda_j u_j|| / ||B||, in n eps
  double orthogonality = 0;  // max|U'U - I|, in n eps
  bool ascending = true;
  bool passed = false;
};

// Forms B*U, with B = U0*diag(lambda0)*U0' + V*diag(rho)*V', and compares it with U*diag(lambda).
// Needs n > 0, because maxCoeff has no value for an empty matrix. The maps view the vectors
// without copying, so lambda must hold n values and u n*n, column by column.
UpdateCheck check_update(const UpdateInputs& in, const std::vector<double>& lambda,
                         const std::vector<double>& u) {
  UpdateCheck check;
  const Eigen::Index n = in.n;
  const Eigen::Map<const Eigen::MatrixXd> u0(in.u0.data(), n, n), um(u.data(), n, n);
  const Eigen::Map<const Eigen::MatrixXd> v(in.v.data(), n, in.k);
  const Eigen::Map<const Eigen::VectorXd> lambda0(in.lambda0.data(), n), lv(lambda.data(), n);
  Eigen::VectorXd rho(in.k);
  for (Eigen::Index c = 0; c < in.k; ++c) {
    // A single rho serves all k terms: with k = 3 and rho = [2], each of the three entries becomes
    // 2.
    rho(c) = in.rho[in.rho.size() == 1 ? 0 : static_cast<std::size_t>(c)];
  }
  // The brackets set the cost: each product starts from U, so the V term goes through a k-by-n
  // matrix, and B itself is never formed.
  const Eigen::MatrixXd bu = u0 * (lambda0.asDiagonal() * (u0.transpose() * um)) +
                             v * (rho.asDiagonal() * (v.transpose() * um));
  check.matrix_norm = lv.cwiseAbs().maxCoeff();
  // The unit of both figures, n times 2^-53: for n = 4 it is 2^-51. Dividing by it lets one limit
  // serve for every n.
  const double unit = static_cast<double>(n) * 0x1p-53;
  // If all eigenvalues are 0, the residual is measured against 1 instead of being divided by 0.
  const double norm = check.matrix_norm > 0 ? check.matrix_norm : 1.0;
  // Multiplying by the diagonal on the right scales column j of U by lambda_j, so each column of
  // the difference is the residual of one eigenpair; the largest column norm counts.
  check.residual = (bu - um * lv.asDiagonal()).colwise().norm().maxCoeff() / (unit * norm);
  check.orthogonality =
      (um.transpose() * um - Eigen::MatrixXd::Identity(n, n)).cwiseAbs().maxCoeff() / unit;
  // Equal neighbours count as ascending. A NaN beside another value does not, since the comparison
  // is then false.
  for (Eigen::Index i = 1; i < n; ++i) check.ascending = check.ascending && lv(i - 1) <= lv(i);
  check.passed = check.residual <= kUnitColumnsLimit && check.orthogonality <= kUnitColumnsLimit &&
                 check.ascending;
  return check;
}

// Writes a column, with semicolons between the values. 17 significant digits are enough for a
// double to read back exactly.
void print_vector(const char* name, const std::vector<double>& x) {
  std::printf("%s = [", name);
  for (std::size_t i = 0; i < x.size(); ++i) std::printf(i == 0 ? "%.17g" : "; %.17g", x[i]);
  std::printf("];\n");
}

void print_matrix(const char* name, const std::vector<double>& x, std::size_t rows,
                  std::size_t cols) {
  // An empty matrix by its shape, as MATLAB writes it (V of k = 0 terms).
  if (rows * cols == 0) {
    // Only 0-by-0 is written as []; any other empty shape is spelled out so that its row or column
    // count is not lost.
    if (rows == 0 && cols == 0) {
      std::printf("%s = [];\n", name);
    } else {
      std::printf("%s = zeros(%zu, %zu);\n", name, rows, cols);
    }
    return;
  }
  std::printf("%s = [", name);
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j)
      std::printf(j == 0 ? "%.17g" : " %.17g", x[j * rows + i]);
    // The line break follows a semicolon, and the last row gets neither, so the bracket closes
    // directly after its values.
    if (i + 1 < rows) std::printf(";\n");
  }
  std::printf("];\n");
}

// Every line starts with a percent sign, a comment in MATLAB, so the printed result can still be
// pasted.
void print_check(const UpdateCheck& c) {
  std::printf("%% ||B|| = %.6g (the largest |lambda|)\n", c.matrix_norm);
  std::printf("%% residual max ||B*u_i - lambda_i*u_i|| / ||B|| = %.3g n*eps\n", c.residual);
  std::printf("%% orthogonality max |U'*U - I| = %.3g n*eps\n", c.orthogonality);
  std::printf("%% lambda %s\n", c.ascending ? "ascending" : "NOT ASCENDING");
  std::printf("%% %s\n", c.passed ? "decomposition correct" : "DECOMPOSITION CHECK FAILED");
}

// --- batch lines ---

std::optional<long long> integer_of(std::string_view field) {
  // Accepts a field only if all of it is consumed: "3" passes, "3.0" does not.
  long long value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// Takes the fields NLHS N K, then rho, lambda0, U0 and V in hex. nlhs is set only when every field
// has parsed; otherwise the caller's value stays.
std::optional<UpdateInputs> batch_case(const std::vector<std::string_view>& fields, int& nlhs) {
  if (fields.size() < 3) return std::nullopt;
  const auto outputs = integer_of(fields[0]);
  const auto n = integer_of(fields[1]);
  const auto k = integer_of(fields[2]);
  // The cap keeps rows * rows and rows * terms at 46340 * 46340 = 2147395600 or less, within the
  // range of a signed 32-bit integer. NLHS may be negative, as long as it fits an int.
  if (!outputs || !n || !k || *outputs < INT32_MIN || *outputs > INT32_MAX || *n < 0 || *k < 0 ||
      *n > 46340 || *k > 46340) {
    return std::nullopt;
  }
  const auto rows = static_cast<std::size_t>(*n);
  const auto terms = static_cast<std::size_t>(*k);
  // For N = 2 and K = 1 this is 3 + 1 + 2 + 4 + 2 = 12 fields. The exact match is what lets the
  // slices below run without bounds checks.
  if (fields.size() != 3 + terms + rows + rows * rows + rows * terms) return std::nullopt;
  std::vector<double> values;
  for (std::size_t f = 3; f < fields.size(); ++f) {
    const auto x = textio::parse_hex_double(fields[f]);
    if (!x) return std::nullopt;
    values.push_back(*x);
  }
  UpdateInputs in;
  nlhs = static_cast<int>(*outputs);
  in.n = static_cast<std::int32_t>(rows);
  in.k = static_cast<std::int32_t>(terms);
  auto at = values.begin();
  // at is captured by reference, so each call goes on where the last one stopped and the order of
  // the calls must follow that of the fields. U0 and V are copied straight through, so a batch
  // line gives them column by column, unlike the rows of U0 in a problem file.
  const auto take = [&at](std::vector<double>& into, std::size_t count) {
    into.assign(at, at + static_cast<std::ptrdiff_t>(count));
    at += static_cast<std::ptrdiff_t>(count);
  };
  take(in.rho, terms);
  take(in.lambda0, rows);
  take(in.u0, rows * rows);
  take(in.v, rows * terms);
  return in;
}

std::string hex_of(const std::optional<ArrayValue>& array) {
  return array ? textio::format_hex_list(array->real.data(), array->real.size()) : std::string();
}

}  // namespace

// Faults are reported before a raised error, and both end the run before anything goes to standard
// output.
int run_update_problem(host::Module& module, std::istream& input, const ProblemOptions& options) {
  std::vector<Statement> lines;
  std::string error;
  UpdateInputs in;
  if (!read_statements(input, lines, error) || !inputs_from_lines(lines, in, error)) {
    std::fprintf(stderr, "sorvenat-run: %s\n", error.c_str());
    return kExitBadInput;
  }
  const int outputs = options.want_vectors ? 2 : 1;
  const host::CallResult result = module.call(outputs, arrays_of(in));
  if (report_faults(result)) return kExitHostFault;
  if (result.raised) {
    report_error(result);
    return kExitModuleError;
  }
  // Only the outputs asked for are tested. This must come before the reads of outputs[0] and
  // outputs[1] below.
  for (int j = 0; j < outputs; ++j) {
    if (!result.outputs[static_cast<std::size_t>(j)]) {
      std::fprintf(stderr, "sorvenat-run: the module assigned no output %d\n", j + 1);
      return kExitHostFault;
    }
  }
  const std::vector<double>& lambda = result.outputs[0]->real;
  // With n = 0 there is nothing to check and the run counts as a success, even if vectors were
  // asked for.
  const bool checked = options.want_vectors && in.n > 0;
  UpdateCheck check;
  if (checked) check = check_update(in, lambda, result.outputs[1]->real);
  if (options.summary) {
    std::printf("n: %d\nk: %d\noutputs: %d\nseconds: %.6g\npeak_array_bytes: %lld\n", in.n, in.k,
                outputs, result.entry_seconds, static_cast<long long>(result.peak_array_bytes));
    if (checked) {
      std::printf("matrix_norm: %.17g\nresidual: %.6g\northogonality: %.6g\n", check.matrix_norm,
                  check.residual, check.orthogonality);
      std::printf("lambda_ascending: %s\n", check.ascending ? "yes" : "no");
    }
    // "none" covers both a run without vectors and an empty problem, so it is not a failure.
    std::printf("check: %s\n", !checked ? "none" : (check.passed ? "passed" : "failed"));
  } else {
    // The inputs are printed ahead of the results, under the names inputs_from_assignments looks
    // for, so the text can be read back as the same problem.
    print_vector("lambda0", in.lambda0);
    print_matrix("U0", in.u0, static_cast<std::size_t>(in.n), static_cast<std::size_t>(in.n));
    print_matrix("V", in.v, static_cast<std::size_t>(in.n), static_cast<std::size_t>(in.k));
    // An empty rho is passed as 0-by-0, so it prints as [] and not as zeros(1, 0).
    print_matrix("rho", in.rho, in.rho.empty() ? 0 : 1, in.rho.size());
    print_vector("lambda", lambda);
    if (options.want_vectors) {
      print_matrix("U", result.outputs[1]->real, static_cast<std::size_t>(in.n),
                   static_cast<std::size_t>(in.n));
    }
    if (checked) print_check(check);
  }
  std::fflush(stdout);
  // checked has to be tested first, because passed is still false when no check was run.
  return checked && !check.passed ? kExitCheckFailed : kExitOk;
}

int run_update_batch(host::Module& module, std::istream& input) {
  std::string line;
  long line_number = 0;
  int status = kExitOk;
  while (std::getline(input, line)) {
    ++line_number;
    const auto fields = textio::input_fields(line);
    // Blank lines and lines starting with # give no output but are counted, so messages name the
    // line as it stands in the input.
    if (fields.empty() || fields[0].starts_with("#")) continue;
    int nlhs = 0;
    const auto in = batch_case(fields, nlhs);
    if (!in) {
      std::fprintf(stderr, "sorvenat-run: line %ld: malformed case\n", line_number);
      std::cout << "error malformed\n";
      // Keeps a host fault from an earlier line as the exit status; the malformed line still gets
      // its output line.
      if (status == kExitOk) status = kExitBadInput;
      continue;
    }
    const host::CallResult result = module.call(nlhs, arrays_of(*in));
    if (report_faults(result)) {
      std::cout << "error host-fault\n";
      status = kExitHostFault;
      continue;
    }
    if (result.raised) {
      std::cout << "error " << result.identifier << '\n';
      continue;
    }
    const std::string lambda = hex_of(result.outputs[0]);
    // Below two outputs, 0 and negative counts included, the line is lambda alone, without a
    // separator.
    std::cout << (nlhs >= 2 ? lambda + " | " + hex_of(result.outputs[1]) : lambda) << '\n';
  }
  std::cout.flush();
  return status;
}

}  // namespace sorvenat::run
