// The MATLAB functions sorvenat-run can call. Each lives in a module file of
// its own name, and all take (d, z, rho) and give lambda or [lambda, Q]:
//
//   sorvenat      d strictly ascending, no zero in z, rho > 0; Q's columns
//                 of arbitrary lengths; z changed in the caller's copy only
//                 as the module documents (batch mode prints it)
//   sorvenat_eig  any real d, z and rho; lambda ascending, Q orthonormal
//
// and sorvenat_update(lambda0, U0, V, rho), [lambda, U], with a problem
// file and batch lines of its own (run_update.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvenat::run {

enum class ModuleFunction { kSorvenat, kSorvenatEig, kSorvenatUpdate };

// The MATLAB name, which is also the stem of the module file.
inline const char* function_name(ModuleFunction function) {
  switch (function) {
    case ModuleFunction::kSorvenat:
      return "sorvenat";
    case ModuleFunction::kSorvenatEig:
      return "sorvenat_eig";
    case ModuleFunction::kSorvenatUpdate:
      break;
  }
  return "sorvenat_update";
}

inline std::optional<ModuleFunction> function_named(std::string_view name) {
  for (const ModuleFunction function :
       {ModuleFunction::kSorvenat, ModuleFunction::kSorvenatEig, ModuleFunction::kSorvenatUpdate}) {
    if (name == function_name(function)) return function;
  }
  return std::nullopt;
}

// sorvenat_eig promises unit columns and ascending eigenvalues, and the
// check holds it to that (CheckOptions::unit_columns).
inline bool promises_unit_columns(ModuleFunction function) {
  return function == ModuleFunction::kSorvenatEig;
}

}  // namespace sorvenat::run
