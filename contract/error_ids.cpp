/*
 * Ties each identifier to its C code and to a mask of the functions that raise it, in one constant
 * table. error_table hands out the whole table as a view, and identifier_of_code scans it from the
 * top for a code. Both give access to static storage, so callers free nothing and may keep what
 * they get.
 */
#include "contract/error_ids.h"

#include <sorvenat/sorvenat.h>

namespace sorvenat {
namespace {

constexpr unsigned kBothModules = kModuleSorvenat | kModuleSorvenatEig;
constexpr unsigned kUpdate = kModuleSorvenatUpdate;
// sorvenat_eig and sorvenat_arrow, which share their checks.
constexpr unsigned kEigForms = kModuleSorvenatEig | kModuleSorvenatArrow;
// The SVD functions are not in this mask, so rows that apply to them add kSvd or kSvdPlaced
// separately.
constexpr unsigned kAllModules = kBothModules | kUpdate | kModuleSorvenatArrow;
constexpr unsigned kSvdPlaced = kModuleSvdInsert | kModuleSvdDelete;
constexpr unsigned kSvd = kModuleSvdUpdate | kSvdPlaced;
// Sets all nine RaisedBy bits (511); a row that excludes a function masks its bit out.
constexpr unsigned kEverywhere = kAllModules | kCApi | kPython | kSvd;

// In the order the checks meet them: the call's form, the arrays' shapes,
// the values, the results, the call's own failures.
constexpr ErrorEntry kTable[] = {
    {"sorvenat:notEnoughInputs", kNoCode, kAllModules | kSvd},
    {"sorvenat:tooManyInputs", kNoCode, kAllModules | kSvd},
    {"sorvenat:tooManyOutputs", kNoCode, kAllModules | kSvd},
    {"sorvenat:notRealFullDouble", kNoCode, kAllModules | kPython | kSvd},
    {"sorvenat:tooManyDimensions", kNoCode, kEigForms | kUpdate | kPython | kSvd},
    {"sorvenat:dNotVector", kNoCode, kModuleSorvenat | kPython},
    {"sorvenat:lambda0NotVector", kNoCode, kUpdate | kPython},
    {"sorvenat:zTooShort", SORVENAT_Z_TOO_SHORT, kModuleSorvenat | kCApi},
    {"sorvenat:sizeMismatch", SORVENAT_SIZE_MISMATCH, kEigForms | kUpdate | kCApi | kPython | kSvd},
    {"sorvenat:rhoEmpty", SORVENAT_RHO_EMPTY, kBothModules | kUpdate | kCApi | kPython},
    {"sorvenat:rhoSizeMismatch", SORVENAT_RHO_SIZE_MISMATCH,
     kModuleSorvenatEig | kUpdate | kCApi | kPython},
    {"sorvenat:alphaEmpty", kNoCode, kModuleSorvenatArrow | kPython},
    {"sorvenat:alphaSizeMismatch", kNoCode, kModuleSorvenatArrow | kPython},
    {"sorvenat:badOption", kNoCode, kEigForms | kSvdPlaced | kPython},
    {"sorvenat:invalidArgument", SORVENAT_INVALID_ARGUMENT, kCApi | kPython},
    {"sorvenat:inputUnreadable", SORVENAT_INPUT_UNREADABLE, kAllModules | kCApi | kSvd},
    {"sorvenat:notFinite", SORVENAT_NOT_FINITE, kEverywhere},
    {"sorvenat:dNotAscending", SORVENAT_D_NOT_ASCENDING, kModuleSorvenat | kCApi | kPython},
    {"sorvenat:rhoNotPositive", SORVENAT_RHO_NOT_POSITIVE, kModuleSorvenat | kCApi | kPython},
    {"sorvenat:zeroWeight", SORVENAT_ZERO_WEIGHT, kModuleSorvenat | kCApi | kPython},
    {"sorvenat:indexOutOfRange", SORVENAT_INDEX_OUT_OF_RANGE, kCApi | kSvdPlaced | kPython},
    {"sorvenat:rankOutOfRange", SORVENAT_RANK_OUT_OF_RANGE, kCApi | kSvd | kPython},
    {"sorvenat:negativeSingularValue", SORVENAT_NEGATIVE_SINGULAR_VALUE, kCApi | kSvd | kPython},
    {"sorvenat:notOrthonormal", SORVENAT_NOT_ORTHONORMAL, kUpdate | kCApi | kPython | kSvd},
    {"sorvenat:orderTooLarge", SORVENAT_ORDER_TOO_LARGE, kAllModules | kCApi | kPython},
    // The arrowhead has no rank-one term.
    {"sorvenat:rankOneOverflow", SORVENAT_RANK_ONE_OVERFLOW, kEverywhere & ~kModuleSorvenatArrow},
    {"sorvenat:outOfRange", SORVENAT_OUT_OF_RANGE, kAllModules | kCApi | kPython},
    {"sorvenat:arrayCreationFailed", kNoCode, kAllModules | kSvd},
    {"sorvenat:outOfMemory", SORVENAT_OUT_OF_MEMORY, kEverywhere},
    {"sorvenat:internalError", SORVENAT_INTERNAL_ERROR, kEverywhere},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count kept in step.
std::span<const ErrorEntry> error_table() {
  return kTable;
}

const char* identifier_of_code(int code) {
  // Success has no row in the table, so it is answered before the scan.
  if (code == SORVENAT_OK) return "";
  // Without this test -1 would match the first row that has no C code and return
  // "sorvenat:notEnoughInputs".
  if (code == kNoCode) return nullptr;  // the entries without a C code
  // The first match wins, so a C code may stand in one row only; a second row with it would never
  // be found here.
  for (const ErrorEntry& entry : kTable) {
    if (entry.code == code) return entry.identifier;
  }
  return nullptr;
}

}  // namespace sorvenat
