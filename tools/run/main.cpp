// sorvenat-run: the module's main job without MATLAB. Every problem goes
// through the real module file, loaded and called by the stand-in host.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "loader.h"
#include "run_modes.h"

namespace {

constexpr const char* kUsage =
    "usage: sorvenat-run [--module PATH] --demo\n"
    "       sorvenat-run [--module PATH] [--vectors] [FILE]\n"
    "       sorvenat-run [--module PATH] --batch < cases\n"
    "\n"
    "Eigenvalues (and with --vectors eigenvectors) of diag(d) + rho*z*z', computed by\n"
    "calling the MEX module as MATLAB would: lambda = sorvenat(d, z, rho) or\n"
    "[lambda, Q] = sorvenat(d, z, rho).\n"
    "\n"
    "  --demo        built-in example: prints d, z, rho, lambda and Q in full precision\n"
    "                and checks them against the dense matrix\n"
    "  FILE          d, z and rho as decimal numbers, one vector per line (standard\n"
    "                input when FILE is absent or -); output can be pasted into MATLAB\n"
    "  --vectors     also compute Q (two outputs) and check the decomposition\n"
    "  --batch       lines NLHS N RHO D_1..D_N Z_1..Z_N, doubles as 16 hex digits of\n"
    "                their bits; prints L_1..L_N | Q (when NLHS >= 2) | Z_1..Z_N, where\n"
    "                Z is the caller's z after the call, or 'error <identifier>'\n"
    "  --module PATH the module file (default: the one built beside this program)\n"
    "  --help        this text\n"
    "\n"
    "Errors raised by the module go to standard error as 'identifier: message' and\n"
    "the exit status is non-zero.\n";

int usage_error(const char* what) {
  std::fprintf(stderr, "sorvenat-run: %s\n%s", what, kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool demo = false;
  bool batch = false;
  bool want_vectors = false;
  std::string module_path = sorvenat::host::default_module_path();
  std::string input_path;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--demo") {
      demo = true;
    } else if (arg == "--batch") {
      batch = true;
    } else if (arg == "--vectors") {
      want_vectors = true;
    } else if (arg == "--module") {
      if (++k == argc) return usage_error("--module needs a path");
      module_path = argv[k];
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      return usage_error(("unknown option " + arg).c_str());
    } else if (input_path.empty()) {
      input_path = arg;
    } else {
      return usage_error("more than one input file");
    }
  }
  if (demo + batch > 1 || (demo && (!input_path.empty() || want_vectors)) ||
      (batch && want_vectors)) {
    return usage_error("--demo, --batch and a problem file exclude each other");
  }

  std::string why;
  const auto module = sorvenat::host::Module::open(module_path, why);
  if (!module) {
    std::fprintf(stderr, "sorvenat-run: cannot load module %s: %s\n", module_path.c_str(),
                 why.c_str());
    return 1;
  }
  if (demo) return sorvenat::run::run_demo(*module);

  std::ifstream file;
  if (!input_path.empty() && input_path != "-") {
    file.open(input_path);
    if (!file) {
      std::fprintf(stderr, "sorvenat-run: cannot read %s\n", input_path.c_str());
      return 1;
    }
  }
  std::istream& in = file.is_open() ? static_cast<std::istream&>(file) : std::cin;
  if (batch) return sorvenat::run::run_batch(*module, in);
  return sorvenat::run::run_problem(*module, in, want_vectors);
}
