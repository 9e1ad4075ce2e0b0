# cmake -D PROGRAM=<path> -D NAME=<program> -D LABEL=<label> -D WORKING_DIRECTORY=<dir>
#       -D RESULTS_DIR=<dir> -D OUTPUT=<file> -D FAILED=<file> -D FAILED_SCRIPT=<file>
#       -P GTestSuitesList.cmake
#
# Writes OUTPUT, CTest's tests for the program: one per suite its --gtest_list_tests
# names (GTestSuites.cmake). A listing that fails or names no suite removes OUTPUT, so
# the next ctest lists again, and writes FAILED instead: one test that fails, saying
# why (FAILED_SCRIPT). It never passes: a program whose cases cannot be counted is no
# success.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)

function(write_failure test reason)
  message(WARNING "${NAME}: ${reason}\n${errors}")
  file(REMOVE "${OUTPUT}")
  file(WRITE "${FAILED}"
    "add_test([=[${NAME}.${test}]=] [=[${CMAKE_COMMAND}]=] -D [=[NAME=${NAME}]=]"
    " -D [=[REASON=${reason}]=] -D [=[PROGRAM=${PROGRAM}]=] -P [=[${FAILED_SCRIPT}]=])\n"
    "set_tests_properties([=[${NAME}.${test}]=] PROPERTIES LABELS [=[${LABEL}]=]"
    " WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=])\n")
endfunction()

if(NOT status EQUAL 0)
  # status is a number or the reason the program did not start.
  write_failure(LIST_TESTS "--gtest_list_tests failed when ctest started (${status})")
  return()
endif()

set(content "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A suite's line is its name and a dot, maybe followed by a comment on its type
  # parameter; its cases follow on indented lines. gtest_main's greeting has a space.
  if(NOT line MATCHES "^([^ #]+)\\.( .*)?$")
    continue()
  endif()
  set(suite "${CMAKE_MATCH_1}")
  set(test "${NAME}.${suite}")
  string(REPLACE "/" "_" file_name "${test}")
  string(APPEND content
    "add_test([=[${test}]=] [=[${PROGRAM}]=] [=[--gtest_filter=${suite}.*]=]"
    " [=[--gtest_output=xml:${RESULTS_DIR}/${file_name}.xml]=])\n"
    "set_tests_properties([=[${test}]=] PROPERTIES LABELS [=[${LABEL}]=]"
    " WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=])\n")
endforeach()
if(content STREQUAL "")
  write_failure(NO_SUITES "--gtest_list_tests named no test suite when ctest started")
  return()
endif()
file(REMOVE "${FAILED}")
file(WRITE "${OUTPUT}" "${content}")
