# The eigen_update reference cases through the module file: every case
# becomes a call with two outputs where W = 1 and one output otherwise, and
# must give the reference lambda and Q bit for bit, with the caller's z as
# it was passed (the reference z is the driver's scratch copy).
#
#   cmake -DRUN=sorvenat-run -DVECTORS=eigen_update.txt -DCOMPARE_LINES=compare_lines.cmake
#         -DOUTPUT_DIR=dir -P batch_vectors.cmake
foreach(var RUN VECTORS COMPARE_LINES OUTPUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is required")
  endif()
endforeach()

file(STRINGS "${VECTORS}" lines)
set(converted "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^|]*) \\| ([^|]*) \\| ([^|]*) \\| ([^|]*)$")
    continue()
  endif()
  set(input "${CMAKE_MATCH_1}")
  set(lambda "${CMAKE_MATCH_2}")
  set(q "${CMAKE_MATCH_3}")
  string(REPLACE " " ";" fields "${input}")
  list(GET fields 0 w)
  list(GET fields 1 n)
  if(w EQUAL 1)
    set(nlhs 2)
  else()
    set(nlhs 1)
    set(q "")
  endif()
  set(z "")
  if(n GREATER 0)
    math(EXPR z_start "3 + ${n}")
    list(SUBLIST fields ${z_start} ${n} z_list)
    list(JOIN z_list " " z)
  endif()
  string(FIND "${input}" " " space)
  math(EXPR after_w "${space} + 1")
  string(SUBSTRING "${input}" ${after_w} -1 rest)
  string(APPEND converted "${nlhs} ${rest} | ${lambda} | ${q} | ${z}\n")
endforeach()

set(VECTORS "${OUTPUT_DIR}/eigen_update_module.txt")
file(WRITE "${VECTORS}" "${converted}")
set(COMMAND "${RUN};--batch")
include("${COMPARE_LINES}")
