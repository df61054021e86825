// sorvenat_version: the library's version, which the build holds against
// the header's macros (SORVENAT_PROJECT_VERSION_* come from the project).
#include <sorvenat/sorvenat.h>

static_assert(SORVENAT_VERSION_MAJOR == SORVENAT_PROJECT_VERSION_MAJOR &&
                  SORVENAT_VERSION_MINOR == SORVENAT_PROJECT_VERSION_MINOR &&
                  SORVENAT_VERSION_PATCH == SORVENAT_PROJECT_VERSION_PATCH,
              "include/sorvenat/sorvenat.h's SORVENAT_VERSION_* differ from the project's version");

#define SORVENAT_TEXT(x) #x
#define SORVENAT_VERSION_TEXT(major, minor, patch) \
  SORVENAT_TEXT(major) "." SORVENAT_TEXT(minor) "." SORVENAT_TEXT(patch)

extern "C" const char* sorvenat_version(void) noexcept {
  return SORVENAT_VERSION_TEXT(SORVENAT_VERSION_MAJOR, SORVENAT_VERSION_MINOR,
                               SORVENAT_VERSION_PATCH);
}
