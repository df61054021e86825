// The MATLAB functions sorvenat-run can call. Each lives in a module file of
// its own name, and all take (d, z, rho) (or alpha) and give lambda or
// [lambda, Q]:
//
//   sorvenat      d strictly ascending, no zero in z, rho > 0; Q's columns
//                 of arbitrary lengths; z changed in the caller's copy only
//                 as the module documents (batch mode prints it)
//   sorvenat_eig  any real d, z and rho; lambda ascending, Q orthonormal
//   sorvenat_arrow  (d, z, alpha): the arrowhead [diag(d) z; z' alpha] of
//                 order n + 1, as sorvenat_eig otherwise
//
// and sorvenat_update(lambda0, U0, V, rho), [lambda, U], with a problem
// file and batch lines of its own (run_update.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvenat::run {

enum class ModuleFunction { kSorvenat, kSorvenatEig, kSorvenatArrow, kSorvenatUpdate };

// The MATLAB name, which is also the stem of the module file.
inline const char* function_name(ModuleFunction function) {
  switch (function) {
    case ModuleFunction::kSorvenat:
      return "sorvenat";
    case ModuleFunction::kSorvenatEig:
      return "sorvenat_eig";
    case ModuleFunction::kSorvenatArrow:
      return "sorvenat_arrow";
    case ModuleFunction::kSorvenatUpdate:
      break;
  }
  return "sorvenat_update";
}

inline std::optional<ModuleFunction> function_named(std::string_view name) {
  for (const ModuleFunction function :
       {ModuleFunction::kSorvenat, ModuleFunction::kSorvenatEig, ModuleFunction::kSorvenatArrow,
        ModuleFunction::kSorvenatUpdate}) {
    if (name == function_name(function)) return function;
  }
  return std::nullopt;
}

// sorvenat_eig and sorvenat_arrow promise unit columns and ascending
// eigenvalues, and the check holds them to that (CheckOptions::unit_columns).
inline bool promises_unit_columns(ModuleFunction function) {
  return function == ModuleFunction::kSorvenatEig || function == ModuleFunction::kSorvenatArrow;
}

// The arrowhead's third input is alpha, and its order n + 1.
inline bool is_arrowhead(ModuleFunction function) {
  return function == ModuleFunction::kSorvenatArrow;
}
inline const char* scalar_name(ModuleFunction function) {
  return is_arrowhead(function) ? "alpha" : "rho";
}

}  // namespace sorvenat::run
