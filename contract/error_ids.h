// The one table of error identifiers: every "sorvenat:*" identifier a
// sorvenat function raises, which functions raise it, and its code in the
// C API (include/sorvenat/sorvenat.h).
//
// It sits in contract/, below the doors: the MEX gateways, the C API and
// the Python module all use it, and the C API must build without any MEX
// header.
// tests/capi/error_table_test.cpp holds the table against the help texts
// (gateway/*.m), the C header and the identifiers the gateways write.
#pragma once

#include <span>

namespace sorvenat {

// The functions that raise an identifier, as bits of a mask.
enum RaisedBy : unsigned {
  kModuleSorvenat = 1u,        // the MEX function sorvenat (gateway/sorvenat.m)
  kModuleSorvenatEig = 2u,     // the MEX function sorvenat_eig (gateway/sorvenat_eig.m)
  kCApi = 4u,                  // sorvenat.h and sorvenat.hpp
  kModuleSorvenatUpdate = 8u,  // the MEX function sorvenat_update (gateway/sorvenat_update.m)
  kPython = 16u,               // the Python package sorvenat (python/)
  kModuleSvdUpdate = 32u,   // the MEX function sorvenat_svd_update (gateway/sorvenat_svd_update.m)
  kModuleSvdInsert = 64u,   // sorvenat_svd_insert (gateway/sorvenat_svd_insert.m)
  kModuleSvdDelete = 128u,  // sorvenat_svd_delete (gateway/sorvenat_svd_delete.m)
  kModuleSorvenatArrow = 256u,  // the MEX function sorvenat_arrow (gateway/sorvenat_arrow.m)
};

// An identifier only the MEX functions raise has no C code.
inline constexpr int kNoCode = -1;

struct ErrorEntry {
  const char* identifier;  // "sorvenat:camelCase"
  int code;                // enum sorvenat_code, or kNoCode
  unsigned raised_by;      // RaisedBy bits
};

std::span<const ErrorEntry> error_table();

// The identifier of a C code: "" for 0, nullptr for a number that is none.
const char* identifier_of_code(int code);

}  // namespace sorvenat
