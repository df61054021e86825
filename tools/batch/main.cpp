// sorvenat-batch: calls one routine of the module directly, one case per
// input line, and prints its outputs in the hex exchange format.
//
//   sorvenat-batch rational_step   ITER ORIGIN_LEFT C P1 P2 P3 W1 W2 W3 F_INIT -> ETA
//   sorvenat-batch secular_root    N I RHO D_1..D_N Z_1..Z_N                 -> LAM | DELTA
//   sorvenat-batch eigen_update    W N RHO D_1..D_N Z_1..Z_N                 -> L | Q | Z
//
// Input may also be whole reference lines: anything from " | " on is ignored.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/call_environment.h"
#include "tools/batch/reference_routines.h"
#include "tools/common/hex_double.h"

namespace {

using sorvenat::index_t;
using sorvenat::textio::format_hex_double;
using sorvenat::textio::format_hex_list;
using sorvenat::textio::parse_hex_double;

constexpr const char* kUsage =
    "usage: sorvenat-batch ROUTINE < cases\n"
    "  ROUTINE is one of:\n"
    "    rational_step  input ITER ORIGIN_LEFT C P1 P2 P3 W1 W2 W3 F_INIT, output ETA\n"
    "    secular_root   input N I RHO D_1..D_N Z_1..Z_N, output LAM | DELTA_1..DELTA_N\n"
    "    eigen_update   input W N RHO D_1..D_N Z_1..Z_N, output L_1..L_N | Q | Z_1..Z_N\n"
    "  Doubles are 16 hex digits of their bit pattern (or nan), integers decimal.\n"
    "  One output line per input line; anything after ' | ' in the input is ignored.\n";

// Reads the fields of one case in order; a malformed field ends the case.
class FieldReader {
 public:
  // The fields are views into the line they were split from, so that line must stay alive and
  // unchanged while the reader is in use.
  explicit FieldReader(std::vector<std::string_view> fields) : fields_(std::move(fields)) {}

  std::optional<std::int32_t> integer() {
    if (next_ >= fields_.size()) return std::nullopt;
    const std::string_view f = fields_[next_++];
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), value);
    // The whole field has to be consumed: 12x stops at the x and is refused, and a number beyond
    // 32 bits gives an error code.
    if (ec != std::errc() || end != f.data() + f.size()) return std::nullopt;
    return value;
  }
  std::optional<double> real() {
    if (next_ >= fields_.size()) return std::nullopt;
    return parse_hex_double(fields_[next_++]);
  }
  bool reals(std::vector<double>& out, std::size_t count) {
    out.resize(count);
    for (auto& x : out) {
      const auto v = real();
      if (!v) return false;
      x = *v;
    }
    return true;
  }
  // Serves two checks: before any read it tells a line without fields, and after the last read it
  // tells that no extra fields are left over.
  bool done() const { return next_ == fields_.size(); }

 private:
  std::vector<std::string_view> fields_;
  std::size_t next_ = 0;
};

std::optional<std::string> run_rational_step(FieldReader& in) {
  const auto iter = in.integer();
  const auto origin_left = in.integer();
  const auto c = in.real();
  std::vector<double> poles;
  std::vector<double> weights;
  // The order of these tests is the order of the input: || runs left to right, so the three poles
  // are taken before the three weights, and nothing more is read after a failure.
  if (!iter || !origin_left || !c || !in.reals(poles, 3) || !in.reals(weights, 3))
    return std::nullopt;
  const auto f_init = in.real();
  if (!f_init || !in.done()) return std::nullopt;
  double eta = 0.0;
  sorvenat::reference::rational_step(&*iter, &*origin_left, &*c, poles.data(), weights.data(),
                                     &*f_init, &eta);
  return format_hex_double(eta);
}

std::optional<std::string> run_secular_root(FieldReader& in) {
  const auto n = in.integer();
  const auto i = in.integer();
  const auto rho = in.real();
  if (!n || !i || !rho || *n < 1) return std::nullopt;
  const auto size = static_cast<std::size_t>(*n);
  std::vector<double> d;
  std::vector<double> z;
  // With N = 2 a case has seven fields: N, I, RHO, two of D and two of Z. Fewer make reals() fail,
  // more make done() false.
  if (!in.reals(d, size) || !in.reals(z, size) || !in.done()) return std::nullopt;
  std::vector<double> delta(size, 0.0);
  double lam = 0.0;
  sorvenat::reference::secular_root(&*n, &*i, d.data(), z.data(), delta.data(), &*rho, &lam);
  return format_hex_double(lam) + " | " + format_hex_list(delta.data(), size);
}

std::optional<std::string> run_eigen_update(FieldReader& in) {
  const auto want = in.integer();
  const auto n = in.integer();
  const auto rho = in.real();
  // N = 0 is accepted here, unlike in secular_root, and leads to empty lists.
  if (!want || !n || !rho || *n < 0) return std::nullopt;
  const auto size = static_cast<std::size_t>(*n);
  std::vector<double> d;
  std::vector<double> z;
  if (!in.reals(d, size) || !in.reals(z, size) || !in.done()) return std::nullopt;
  // Only W = 1 asks for vectors. With N = 3, work and q then hold 9 doubles each and ld is 3; for
  // other values of W, work holds 3, q a single element, and ld is 1. The same ld is passed for
  // both arrays, so their sizes must change together.
  const bool vectors = *want == 1;
  const index_t ld = vectors ? *n : 1;
  std::vector<double> lambda(size, 0.0);
  std::vector<double> work(vectors ? size * size : size, 0.0);
  std::vector<double> q(vectors ? size * size : 1, 0.0);
  sorvenat::reference::eigen_update(sorvenat::contract::context_from_environment(), &*want, &*n,
                                    lambda.data(), work.data(), &ld, &*rho, d.data(), z.data(),
                                    q.data(), &ld);
  // Without vectors q is printed with a count of 0, but both separators stay, so the output keeps
  // its three parts. z is printed from the array handed to the routine, as it stands after the
  // call.
  return format_hex_list(lambda.data(), size) + " | " +
         format_hex_list(q.data(), vectors ? size * size : 0) + " | " +
         format_hex_list(z.data(), size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    // A call with no arguments is a request for help: usage on stdout and exit code 0. Too many
    // arguments are an error: stderr and exit code 2.
    std::fputs(kUsage, argc == 1 ? stdout : stderr);
    return argc == 1 ? 0 : 2;
  }
  const std::string_view routine = argv[1];
  if (routine == "-h" || routine == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Stays null unless one of the names matches, which is how an unknown routine is noticed before
  // any input is read.
  std::optional<std::string> (*run)(FieldReader&) = nullptr;
  if (routine == "rational_step") run = run_rational_step;
  if (routine == "secular_root") run = run_secular_root;
  if (routine == "eigen_update") run = run_eigen_update;
  if (run == nullptr) {
    std::fprintf(stderr, "sorvenat-batch: unknown routine '%s'\n%s", argv[1], kUsage);
    return 2;
  }

  std::string line;
  long line_number = 0;
  int status = 0;
  while (std::getline(std::cin, line)) {
    ++line_number;
    FieldReader in(sorvenat::textio::input_fields(line));
    // Lines without fields are skipped with no output, but they are counted, so the line numbers
    // in messages match the input.
    if (in.done()) continue;
    const auto out = run(in);
    if (!out) {
      std::fprintf(stderr, "sorvenat-batch: line %ld: malformed %s case\n", line_number, argv[1]);
      // A malformed case still gets its line on stdout, which keeps later results in step with
      // their cases. The run goes on, and the exit code 1 records that at least one case failed.
      std::cout << "error malformed\n";
      status = 1;
      continue;
    }
    std::cout << *out << '\n';
  }
  std::cout.flush();
  return status;
}
