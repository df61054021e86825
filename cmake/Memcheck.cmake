# Valgrind memcheck over the module's own test programs and the fuzz corpus:
# any error or definite/indirect leak fails, and nothing is printed when all
# is clean. Label memcheck.
#
# SORVENAT_MEMCHECK is on by default where it can run: valgrind found, a
# native build (valgrind runs build-machine programs), no sanitizer (the two
# do not mix).
find_program(SORVENAT_VALGRIND valgrind)
if(SORVENAT_VALGRIND AND NOT CMAKE_CROSSCOMPILING AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  set(sorvenat_memcheck_default ON)
else()
  set(sorvenat_memcheck_default OFF)
endif()
option(SORVENAT_MEMCHECK "Run the test programs under valgrind memcheck too (label memcheck)"
  ${sorvenat_memcheck_default})
if(SORVENAT_MEMCHECK AND NOT SORVENAT_VALGRIND)
  message(FATAL_ERROR "SORVENAT_MEMCHECK is on but valgrind is not found "
                      "(scripts/install-deps.sh tests installs it)")
endif()

# One memcheck.<program> test for each program that this configuration
# builds, with the arguments it runs with.
function(sorvenat_add_memcheck_tests)
  if(NOT SORVENAT_MEMCHECK)
    return()
  endif()
  set(memcheck ${SORVENAT_VALGRIND} -q --tool=memcheck --error-exitcode=97 --leak-check=full
    --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect)
  # The decoder of fuzz inputs over the committed corpus; the module's
  # gateways; the C API through the static library, and the modules it is
  # held to (but for the floating-point modes, which valgrind's simulated
  # MXCSR does not honour).
  set(programs
    "fuzz_corpus:fuzz_replay:${PROJECT_SOURCE_DIR}/fuzz/corpus"
    "gateway_tests:gateway_tests:--gtest_filter=-GatewayFloatingPoint.*"
    gateway_eig_tests:gateway_eig_tests
    gateway_arrow_tests:gateway_arrow_tests
    "capi_tests:capi_tests:--gtest_filter=-FloatingPointEnvironment.*"
    gateway_update_tests:gateway_update_tests)
  foreach(program IN LISTS programs)
    string(REPLACE ":" ";" parts "${program}")
    list(POP_FRONT parts name target)
    if(TARGET ${target})
      add_test(NAME memcheck.${name} COMMAND ${memcheck} $<TARGET_FILE:${target}> ${parts})
      set_tests_properties(memcheck.${name} PROPERTIES LABELS memcheck)
    endif()
  endforeach()
endfunction()
