// sorvenat_error_id over the one table of identifiers (contract/error_ids.h).
#include <sorvenat/sorvenat.h>

#include "contract/error_ids.h"

extern "C" const char* sorvenat_error_id(int code) noexcept {
  const char* identifier = sorvenat::identifier_of_code(code);
  return identifier != nullptr ? identifier : "sorvenat:unknownCode";
}
