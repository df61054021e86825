# Runs a conformance command over a reference file and demands, line for line,
# exactly the expected outputs (the text after the first " | ").
#
#   cmake -DCOMMAND="prog;arg;..." -DVECTORS=file.txt [-DSELECT=regex]
#         [-DEXPECT_FIELDS=first|all] -P compare_lines.cmake
#
# SELECT keeps only the reference lines whose inputs match the regex.
if(NOT DEFINED COMMAND OR NOT DEFINED VECTORS)
  message(FATAL_ERROR "COMMAND and VECTORS are required")
endif()

file(STRINGS "${VECTORS}" lines)
set(inputs "")
set(expected "")
foreach(line IN LISTS lines)
  string(FIND "${line}" " | " bar)
  if(bar LESS 0)
    continue()
  endif()
  string(SUBSTRING "${line}" 0 ${bar} input)
  if(DEFINED SELECT AND NOT input MATCHES "${SELECT}")
    continue()
  endif()
  math(EXPR rest "${bar} + 3")
  string(SUBSTRING "${line}" ${rest} -1 output)
  string(APPEND inputs "${input}\n")
  list(APPEND expected "${output}")
endforeach()

list(LENGTH expected count)
if(count EQUAL 0)
  message(FATAL_ERROR "no reference lines selected from ${VECTORS}")
endif()

get_filename_component(name "${VECTORS}" NAME_WE)
string(RANDOM LENGTH 8 tag)
set(input_file "${CMAKE_CURRENT_BINARY_DIR}/${name}-${tag}.in")
file(WRITE "${input_file}" "${inputs}")
execute_process(COMMAND ${COMMAND}
  INPUT_FILE "${input_file}"
  OUTPUT_VARIABLE out
  RESULT_VARIABLE status)
file(REMOVE "${input_file}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "command failed with status ${status}")
endif()

string(REPLACE "\r" "" out "${out}")
string(REPLACE ";" "\n" want_text "${expected}")
string(APPEND want_text "\n")
if(out STREQUAL want_text)
  message("${name}: ${count} of ${count} cases bit for bit")
  return()
endif()

# Slow path, only on failure: say which cases differ.
string(REGEX REPLACE "\n$" "" out "${out}")
string(REPLACE "\n" ";" actual "${out}")
list(LENGTH actual actual_count)
if(NOT actual_count EQUAL count)
  message(FATAL_ERROR "expected ${count} output lines, got ${actual_count}")
endif()
set(failures 0)
math(EXPR last "${count} - 1")
foreach(k RANGE ${last})
  list(GET expected ${k} want)
  list(GET actual ${k} got)
  if(NOT want STREQUAL got)
    math(EXPR failures "${failures} + 1")
    if(failures LESS_EQUAL 5)
      message("case ${k}: expected\n  ${want}\ngot\n  ${got}")
    endif()
  endif()
endforeach()
message(FATAL_ERROR "${failures} of ${count} cases differ")
