# Windows programs of a cross build run under Wine, in a prefix of the build
# tree's own (<build>/wineprefix): nothing outside the build tree is touched,
# and a fresh build starts from a fresh prefix.
#
# Every program the build runs (the tests, and the listing of the unit tests
# when ctest starts) goes through the generated wrapper <build>/wine-run, set as
# CMAKE_CROSSCOMPILING_EMULATOR. The wrapper creates the prefix once, under a
# lock so that parallel tests do not race, quietly: no debug channels, no
# display, and no offer to install the .NET or HTML runtimes.
if(NOT (CMAKE_CROSSCOMPILING AND WIN32))
  return()
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(SORVENAT_WINEARCH win64)
  # Debian's 64-bit loader; plain wine64 elsewhere.
  find_program(SORVENAT_WINE_LOADER NAMES wine64 PATHS /usr/lib/wine NO_CACHE)
else()
  set(SORVENAT_WINEARCH win32)
  # Debian's 32-bit loader (wine32:i386) lives in /usr/lib/wine as "wine";
  # /usr/bin/wine is a script that prefers it.
  find_program(SORVENAT_WINE_LOADER NAMES wine PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CACHE)
  if(NOT SORVENAT_WINE_LOADER)
    find_program(SORVENAT_WINE_LOADER NAMES wine NO_CACHE)
  endif()
endif()
if(NOT SORVENAT_WINE_LOADER AND NOT SORVENAT_BUILD_TESTS)
  # Building the Windows files alone needs no Wine.
  return()
elseif(NOT SORVENAT_WINE_LOADER)
  message(FATAL_ERROR "Wine is needed to run the ${SORVENAT_WINEARCH} programs of this build "
                      "(scripts/install-deps.sh installs it)")
endif()

find_program(SORVENAT_WINESERVER NAMES wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CACHE)
if(NOT SORVENAT_WINESERVER)
  find_program(SORVENAT_WINESERVER NAMES wineserver REQUIRED NO_CACHE)
endif()

set(SORVENAT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# Programs outside the DLLs' folder (the test programs) find the stand-in
# host libraries through the search path. Wine maps the Unix root to Z:.
string(REPLACE "/" "\\" SORVENAT_WINEPATH "Z:${SORVENAT_BIN_DIR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE
               @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

# The prefix is made while building, so that no test (nor the discovery of
# the unit tests, which has a short timeout) pays for it.
add_custom_command(OUTPUT ${SORVENAT_WINEPREFIX}/.initialised
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --init
  COMMENT "Creating the Wine prefix ${SORVENAT_WINEPREFIX}"
  VERBATIM)
add_custom_target(wine_prefix ALL DEPENDS ${SORVENAT_WINEPREFIX}/.initialised)
message(STATUS "Windows programs run with ${SORVENAT_WINE_LOADER} (${SORVENAT_WINEARCH})")
