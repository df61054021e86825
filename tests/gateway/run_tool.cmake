# Runs sorvenat-run and checks its exit status and output.
#
#   cmake -DCOMMAND="prog;args" [-DINPUT=file] -DSTATUS=zero|nonzero|<number>
#         [-DSTDOUT=regex] [-DSTDERR=regex] -P run_tool.cmake
if(DEFINED INPUT)
  set(input_option INPUT_FILE "${INPUT}")
endif()
execute_process(COMMAND ${COMMAND} ${input_option}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
# A Windows program writes its text with CR LF line ends.
string(REPLACE "\r" "" out "${out}")
string(REPLACE "\r" "" err "${err}")
if(STATUS STREQUAL "zero" AND NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}, expected 0\n${out}\n${err}")
endif()
if(STATUS STREQUAL "nonzero" AND status EQUAL 0)
  message(FATAL_ERROR "exit status 0, expected a failure\n${out}\n${err}")
endif()
if(STATUS MATCHES "^[0-9]+$" AND NOT status EQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n${out}\n${err}")
endif()
if(DEFINED STDOUT AND NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "standard output does not match '${STDOUT}':\n${out}")
endif()
if(DEFINED STDERR AND NOT err MATCHES "${STDERR}")
  message(FATAL_ERROR "standard error does not match '${STDERR}':\n${err}")
endif()
