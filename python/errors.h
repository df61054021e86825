// sorvenat.SorvenatError: the one exception of the Python functions, with
// the identifier of contract/error_ids.h as its `identifier`, and the
// C++ failure a function throws to raise it.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "contract/text_format.h"
#include "eig/rank_one_eig.h"

namespace sorvenat::python {

// A refused or failed call: raised in Python as SorvenatError(message) with
// .identifier = identifier.
struct Failure {
  const char* identifier;
  std::string message;
};

[[noreturn]] void fail(const char* identifier, std::string message);

using contract::format;

// The failure of a solver status (not kOk); `where` ("" for a single
// problem) is appended to the message, e.g. " (page (2, 1))".
[[noreturn]] void fail_status(EigStatus status, const std::string& where);

// Defines SorvenatError in m and translates Failure (and the allocation
// failures of a computation) into it.
void add_error_class(pybind11::module_& m);

}  // namespace sorvenat::python
