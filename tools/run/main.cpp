// sorvenat-run: the module's main job without MATLAB. Every problem goes
// through the real module file, loaded and called by the stand-in host.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <string>

#include "host/dynamic_library.h"
#include "host/loader.h"
#include "tools/run/decomposition_check.h"
#include "tools/run/exit_status.h"
#include "tools/run/progress.h"
#include "tools/run/run_modes.h"

namespace {

using sorvenat::run::CheckOptions;
using sorvenat::run::kCheckLimit;
using sorvenat::run::kUnitColumnsLimit;
using sorvenat::run::ModuleFunction;
using sorvenat::run::Progress;

// Builds the help text around the limits, sample sizes, seed and quiet time taken from their
// constants, so that these follow a change there. The rest is fixed text: the promised bounds
// written as 10*n*eps, the option list and the exit statuses have to be edited by hand together
// with the code.
std::string usage_text() {
  const CheckOptions check;
  // The cast makes 100.0 print as 100, where std::to_string of the double would give 100.000000.
  // It also drops a fraction: a limit of 2.5 would appear as 2.
  const std::string limit = std::to_string(static_cast<int>(kCheckLimit));
  const std::string unit_limit = std::to_string(static_cast<int>(kUnitColumnsLimit));
  const std::string quiet = std::to_string(static_cast<int>(Progress::kQuietSeconds));
  return "usage: sorvenat-run [--function NAME] [--module PATH] --demo\n"
         "       sorvenat-run [--function NAME] [--module PATH] [--accurate] [--vectors]\n"
         "                    [--summary] [--progress] [FILE]\n"
         "       sorvenat-run [--function NAME] [--module PATH] [--accurate] --batch [FILE]\n"
         "\n"
         "Eigenvalues (and with --vectors eigenvectors) of diag(d) + rho*z*z', computed by\n"
         "calling the MEX module as MATLAB would: lambda = NAME(d, z, rho) or\n"
         "[lambda, Q] = NAME(d, z, rho).\n"
         "\n"
         "  --function NAME  the function to call, in the module file NAME.mexa64 (.mexw64,\n"
         "                .mexw32 on Windows):\n"
         "                  sorvenat      (the default) d strictly ascending, no zero in z,\n"
         "                                rho > 0; the columns of Q of arbitrary lengths\n"
         "                  sorvenat_eig  any real d (any order, repeats), z (zeros\n"
         "                                allowed) and rho (any sign, 0 included); lambda\n"
         "                                ascending, Q with orthonormal columns\n"
         "                  sorvenat_arrow  d, z and alpha: the arrowhead [diag(d) z; z'\n"
         "                                alpha] of order n+1, as sorvenat_eig otherwise\n"
         "                                (the problem file's third input is alpha)\n"
         "                  sorvenat_update  lambda0, U0, V and rho: the eigenpairs of\n"
         "                                U0*diag(lambda0)*U0' + V*diag(rho)*V' (below)\n"
         "  --module PATH the module file (default: the one of NAME built beside this\n"
         "                program)\n"
         "  --accurate    (sorvenat_eig, sorvenat_arrow) pass the option 'accurate' as the\n"
         "                fourth input: every eigenvalue and every entry of Q to full\n"
         "                relative accuracy\n"
         "  --demo        built-in example: prints d, z, rho, lambda and Q in full precision\n"
         "                and checks the decomposition\n"
         "  FILE          a problem file (below); standard input when FILE is absent or -\n"
         "  --vectors     also compute Q (two outputs) and check the decomposition\n"
         "  --summary     print name: value lines (below) instead of d, z, rho, lambda, Q\n"
         "  --progress    show progress on standard error from the start, also when it is\n"
         "                a file or a pipe (below)\n"
         "  --batch       one call per line of FILE or standard input, in hex (below)\n"
         "  --help        this text\n"
         "\n"
         "Problem file: d, z and rho, in one of two forms.\n"
         "  Three lines of decimal numbers, d, z and rho in this order, separated by\n"
         "  blanks, commas or semicolons, MATLAB brackets allowed:\n"
         "      [0.5, 1.5, 2.25, 4]\n"
         "      0.5 -0.25 0.5 0.25\n"
         "      2\n"
         "  Or MATLAB assignments in any order, as this program prints them; a [...] may\n"
         "  run over several lines (with or without ... at their ends), and lambda = ...\n"
         "  and Q = ... are passed over, so a printed result reads back as its problem:\n"
         "      d = [0.5; 1.5; 2.25; 4];\n"
         "      z = [0.5; -0.25; 0.5; 0.25];\n"
         "      rho = 2;\n"
         "  Numbers as C's strtod reads them (1e-3, -Inf, NaN, 0x1p-3); [] or zeros(0, 1)\n"
         "  is an empty vector. A UTF-8 byte-order mark, CR LF line ends, blank lines and\n"
         "  comments from % or # to the end of a line are allowed.\n"
         "\n"
         "Output: d, z, rho, lambda (and Q) as MATLAB statements to paste, with 17\n"
         "significant digits; with --vectors the check follows as % comments.\n"
         "With --summary, lines name: value, no arrays:\n"
         "  n                      the order, numel(d)\n"
         "  outputs                1, or 2 with --vectors\n"
         "  seconds                wall time of the module call alone (the host's own\n"
         "                         work before and after it not counted)\n"
         "  peak_array_bytes       the most bytes of array data (the inputs and every\n"
         "                         array the module made) live at once during the call\n"
         "  and with --vectors:\n"
         "  matrix_norm            ||A|| = max|d| + |rho|*||z||^2, A = diag(d) + rho*z*z'\n"
         "  residual               max_i ||A*qn_i - lambda_i*qn_i|| / ||A||, in n*eps\n"
         "  orthogonality          max_ij |qn_i'*qn_j - delta_ij|, in n*eps\n"
         "  orthogonality_columns  the columns the orthogonality was measured on\n"
         "  and for sorvenat_eig and sorvenat_arrow:\n"
         "  orthonormality         max_ij |q_i'*q_j - delta_ij| over the same columns of\n"
         "                         Q as returned (not normalised), in n*eps\n"
         "  lambda_ascending       yes or no\n"
         "  check                  passed, failed, or none (no --vectors, or n = 0)\n"
         "\n"
         "Check: qn_i is column i of Q scaled to unit length (by way of its largest\n"
         "magnitude, so no length over- or underflows), eps = 2^-53, and A*q is formed\n"
         "as d.*q + rho*z*(z'*q), never as a matrix. For sorvenat it passes when the\n"
         "residual and the orthogonality are both at most " +
         limit +
         ". For sorvenat_eig (and\n"
         "sorvenat_arrow, n its order n+1, A*q formed as [d.*q(1:n) + z*q(n+1);\n"
         "z'*q(1:n) + alpha*q(n+1)], ||A|| = max(max|d|, |alpha|) + ||z||), which\n"
         "promise unit columns and ascending eigenvalues, it passes when the residual,\n"
         "the orthogonality and the orthonormality are all at most " +
         unit_limit +
         " (the bounds\n"
         "sorvenat_eig promises: 10*n*eps*||A|| and 10*n*eps) and lambda is ascending.\n"
         "The residual is taken over every column; the orthogonality over every column\n"
         "up to n = " +
         std::to_string(check.all_columns_up_to) + ", above that over " +
         std::to_string(check.sampled_columns) +
         " columns (the first two, the last two, the\n"
         "others a seeded random sample, seed " +
         std::to_string(check.seed) +
         ").\n"
         "\n"
         "Progress: when standard error is a terminal, a run that has taken " +
         quiet +
         " s shows\n"
         "there on one line what it is doing (solving, printing Q when standard output\n"
         "is no terminal, checking residuals, checking orthogonality) and how far it has\n"
         "got. --progress shows it from the start, and into a file or pipe as a line per\n"
         "tenth of a phase. Standard output never carries it.\n"
         "\n"
         "Batch: lines NLHS N RHO D_1..D_N Z_1..Z_N, doubles as 16 hex digits of their\n"
         "bits, d and z passed as N-by-1 columns and rho as a scalar. For each line:\n"
         "  sorvenat      L_1..L_N | Q | Z_1..Z_N, Q column-major (empty when NLHS < 2)\n"
         "                and Z the caller's z after the call\n"
         "  sorvenat_eig  L_1..L_N | Q, Q column-major, when NLHS >= 2; L_1..L_N alone\n"
         "                otherwise\n"
         "  sorvenat_arrow  as sorvenat_eig, RHO the field of alpha, N+1 eigenvalues\n"
         "or 'error <identifier>' for an error the module raised, 'error malformed' for\n"
         "a line it cannot read, 'error host-fault'. With --accurate every call has the\n"
         "fourth input 'accurate'.\n"
         "\n"
         "sorvenat_update: the problem file is line 1 lambda0; then n lines, the rows of\n"
         "  U0; then k lines, the columns of V; last line, the k values of rho ([] for\n"
         "  k = 0): k is what the line count leaves; or the MATLAB assignments the tool\n"
         "  prints, which read back as their problem. Output as MATLAB statements\n"
         "  (lambda0, U0, V, rho, lambda, U). --summary gives n, k, outputs, seconds,\n"
         "  peak_array_bytes and with --vectors matrix_norm (the largest |lambda|, ||B||),\n"
         "  residual (max_i ||B*u_i - lambda_i*u_i|| / ||B||, in n*eps, B*U formed as\n"
         "  U0*(lambda0.*(U0'*U)) + V*diag(rho)*(V'*U)), orthogonality (max|U'*U - I|,\n"
         "  in n*eps), lambda_ascending and check: passed when both figures are at most\n"
         "  " +
         unit_limit +
         " and lambda is ascending. Batch lines are\n"
         "  NLHS N K RHO_1..RHO_K L0_1..L0_N U0 (n*n, column-major) V (n*k, column-major)\n"
         "  in hex, rho passed as 1-by-K; each gives L_1..L_N | U (column-major, for\n"
         "  NLHS >= 2) or 'error <identifier>'.\n"
         "\n"
         "Errors raised by the module go to standard error as 'identifier: message'.\n"
         "Exit status:\n"
         "  0  success (with --vectors the check passed; with --batch every line was read\n"
         "     and called cleanly, errors the module raised included)\n"
         "  1  the module raised an error\n"
         "  2  bad usage (an unknown option or function name among them), or an input\n"
         "     that cannot be read or is not in the syntax above (with --batch: a\n"
         "     malformed line)\n"
         "  3  the decomposition check failed\n"
         "  4  the module file could not be loaded, or a call broke the host's rules\n"
         "     (a host fault, reported on standard error), or memory ran out\n"
         "  5  the results could not be written (standard output closed or full)\n";
}

// The input stream broke (a read error, standard input closed), which
// reads as an empty input otherwise: reported, and the run fails.
bool input_failed(std::istream& in) {
  // An ordinary end of input sets eofbit and failbit but not badbit, so it does not count as a
  // failure. std::cin reads through C's stdin by default, so an error there can show in stdin's
  // own flag, which is asked only when in is std::cin.
  const bool failed = in.bad() || (&in == &std::cin && std::ferror(stdin));
  if (failed) std::fprintf(stderr, "sorvenat-run: cannot read the input\n");
  return failed;
}

// One line saying what is wrong, and where the whole syntax is.
int usage_error(const std::string& what) {
  std::fprintf(stderr, "sorvenat-run: %s\nTry 'sorvenat-run --help' for the syntax.\n",
               what.c_str());
  return sorvenat::run::kExitBadInput;
}

// The option meant by a mistyped one: the only option that begins with it
// or that it begins with (--vector, --vectorss: --vectors), if any.
std::string meant_option(const std::string& given) {
  // A new long option has to be added here as well as in run, or a mistyped form of it gets no
  // hint.
  static const char* const kOptions[] = {"--accurate", "--batch",   "--demo",
                                         "--function", "--help",    "--module",
                                         "--progress", "--summary", "--vectors"};
  std::string found;
  for (const char* option : kOptions) {
    const std::string name = option;
    // rfind with position 0 can match only at the start, so each half is a prefix test: --vec
    // begins --vectors, and --vectorss is begun by it. A slip inside the word, such as --vetcors,
    // matches neither way.
    const bool close = name.rfind(given, 0) == 0 || given.rfind(name, 0) == 0;
    if (!close) continue;
    // A second match makes the hint ambiguous, so none is given. The names listed differ in their
    // third character, so for three or more characters this return is reached only once two
    // options share a longer beginning.
    if (!found.empty()) return "";
    found = name;
  }
  return found;
}

std::string unknown_option(const std::string& given) {
  // Two characters cannot single out an option: -v begins none of the names and -- begins all of
  // them.
  const std::string meant = given.size() > 2 ? meant_option(given) : "";
  return "unknown option " + given + (meant.empty() ? "" : " (did you mean " + meant + "?)");
}

// The program but for the failures every mode shares (see main).
int run(int argc, char** argv) {
  // Works in a fixed order: read the arguments, refuse combinations that do not go together, load
  // the module, then open the input and hand both to the mode asked for. Each failing step returns
  // its status at once, so an unknown option is reported before any module is loaded.
  bool demo = false;
  bool batch = false;
  sorvenat::run::ProblemOptions options;
  std::string module_path;  // empty: the function's module beside this program
  std::string input_path;
  // Arguments are taken from left to right, and the first decisive one ends the loop: --bogus
  // --help is a usage error, --help --bogus prints the help. Of two --function or --module options
  // the last one counts.
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--help" || arg == "-h") {
      // A failed write is not tested here; the flush in main finds it and turns the status into 5.
      std::fputs(usage_text().c_str(), stdout);
      return sorvenat::run::kExitOk;
    } else if (arg == "--demo") {
      demo = true;
    } else if (arg == "--batch") {
      batch = true;
    } else if (arg == "--vectors") {
      options.want_vectors = true;
    } else if (arg == "--summary") {
      options.summary = true;
    } else if (arg == "--progress") {
      options.progress = true;
    } else if (arg == "--accurate") {
      options.accurate = true;
    } else if (arg == "--function") {
      // The increment steps onto the value, so the loop does not take it for an argument of its
      // own. When the option came last, k reaches argc and argv[k] is not read.
      if (++k == argc) return usage_error("--function needs a name");
      const auto function = sorvenat::run::function_named(argv[k]);
      if (!function) {
        return usage_error(
            std::string("unknown function ") + argv[k] +
            " (the functions are sorvenat, sorvenat_eig, sorvenat_arrow and sorvenat_update)");
      }
      options.function = *function;
    } else if (arg == "--module") {
      if (++k == argc) return usage_error("--module needs a path");
      // The path is kept as given, even if it begins with a dash. An empty one acts like no
      // --module, because the default below is chosen by module_path.empty().
      module_path = argv[k];
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      // Whatever begins with a dash and matched nothing above ends up here, so a file called -data
      // has to be given as ./-data. A lone dash goes on to the next branch.
      return usage_error(unknown_option(arg));
    } else if (input_path.empty()) {
      // A lone dash is stored like a name, so - followed by a file name counts as two inputs.
      input_path = arg;
    } else {
      return usage_error("more than one input file");
    }
  }
  // --accurate is not among these, as --batch takes it too; it has its own test below.
  const bool problem_options = options.want_vectors || options.summary || options.progress;
  // demo + batch adds two bools as ints, and the sum exceeds 1 only when both are set. --batch may
  // have an input path, --demo may not, not even a lone dash.
  if (demo + batch > 1 || (demo && !input_path.empty()) || ((demo || batch) && problem_options)) {
    return usage_error(
        "--demo, --batch and a problem file exclude each other; --vectors, --summary and "
        "--progress go with a problem file");
  }

  // run_demo is called with the module and the function alone, so the option would not reach it;
  // it is refused instead of being dropped silently.
  if (options.accurate && (demo || !sorvenat::run::promises_unit_columns(options.function))) {
    return usage_error(
        "--accurate goes with --function sorvenat_eig or sorvenat_arrow and a problem file or "
        "--batch");
  }

  // Done after the loop, so that --function and --module may come in any order. The default lies
  // beside this program, whatever the working directory is. function_name needs no qualifier,
  // since the type of its argument makes the compiler look in sorvenat::run.
  if (module_path.empty()) {
    module_path = sorvenat::host::executable_directory() + "/" +
                  sorvenat::host::module_file_name(function_name(options.function));
  }
  std::string why;
  // module is a local of run and so outlives the mode called below, which gets it as *module.
  const auto module = sorvenat::host::Module::open(module_path, why);
  if (!module) {
    std::fprintf(stderr, "sorvenat-run: cannot load module %s: %s\n", module_path.c_str(),
                 why.c_str());
    return sorvenat::run::kExitHostFault;
  }
  if (demo && options.function == ModuleFunction::kSorvenatUpdate) {
    return usage_error("--demo is for sorvenat, sorvenat_eig and sorvenat_arrow");
  }
  if (demo) return sorvenat::run::run_demo(*module, options.function);

  // Declared outside the if because in may refer to it until the end of run.
  std::ifstream file;
  if (!input_path.empty() && input_path != "-") {
    file.open(input_path);
    if (!file) {
      // errno is copied straight after the failed open, before another library call can overwrite
      // it.
      const int error_number = errno;
      std::fprintf(stderr, "sorvenat-run: cannot read %s: %s\n", input_path.c_str(),
                   std::strerror(error_number));
      return sorvenat::run::kExitBadInput;
    }
  }
  // The file is open only if a name other than a lone dash was given, for a failed open has
  // returned above. Otherwise std::cin is read, and input_failed tells the two apart by address.
  std::istream& in = file.is_open() ? static_cast<std::istream&>(file) : std::cin;
  if (options.function == ModuleFunction::kSorvenatUpdate) {
    const int status = batch ? sorvenat::run::run_update_batch(*module, in)
                             : sorvenat::run::run_update_problem(*module, in, options);
    // input_failed has to come after the mode, since the stream shows a read error only once
    // reading has been tried. Its answer outranks status: a run that ended with 0 on an input that
    // broke off still returns 2.
    return input_failed(in) ? sorvenat::run::kExitBadInput : status;
  }
  // run_batch needs only the function and accurate out of options: the other three were refused
  // together with --batch, and each line asks for vectors by its own NLHS.
  const int status = batch
                         ? sorvenat::run::run_batch(*module, in, options.function, options.accurate)
                         : sorvenat::run::run_problem(*module, in, options);
  return input_failed(in) ? sorvenat::run::kExitBadInput : status;
}

}  // namespace

// A status that says success only when the results reached standard output
// and the input was read to its end: memory that ran out (in the host's
// copies as anywhere) is exit 4, output that could not be written exit 5.
int main(int argc, char** argv) {
  int status = sorvenat::run::kExitOk;
  try {
    status = run(argc, argv);
  } catch (const std::bad_alloc&) {
    // What was printed before memory ran out is flushed ahead of the message, so that the two
    // appear in order on a terminal. The result of the flush is ignored: 4 stands even if the
    // output failed too.
    std::fflush(stdout);
    std::fprintf(stderr, "sorvenat-run: out of memory\n");
    return sorvenat::run::kExitHostFault;
  }
  // Both tests are needed. stdout is buffered, so a full disk may show only at the flush, while a
  // write that failed earlier leaves the error flag set even if this flush succeeds. The test
  // replaces whatever run returned: a failed check, 3, becomes 5 when its report could not be
  // written.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "sorvenat-run: cannot write the results to standard output\n");
    return sorvenat::run::kExitOutputFailed;
  }
  return status;
}
