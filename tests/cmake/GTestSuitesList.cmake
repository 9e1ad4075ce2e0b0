# cmake -D PROGRAM=<path> -D NAME=<program> -D LABEL=<label> -D WORKING_DIRECTORY=<dir>
#       -D RESULTS_DIR=<dir> -D OUTPUT=<file> -P GTestSuitesList.cmake
#
# Writes OUTPUT, CTest's tests for the program: one per suite its --gtest_list_tests
# names (GTestSuites.cmake). A program that cannot list its tests gets one test that
# lists them again and so fails with the program's own output.
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)

set(content "")
if(NOT status EQUAL 0)
  message(WARNING "${NAME} --gtest_list_tests failed (${status}): ${errors}")
  string(APPEND content
    "add_test([=[${NAME}.LIST_TESTS]=] [=[${PROGRAM}]=] --gtest_list_tests)\n"
    "set_tests_properties([=[${NAME}.LIST_TESTS]=] PROPERTIES LABELS [=[${LABEL}]=]"
    " WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=])\n")
  file(WRITE "${OUTPUT}" "${content}")
  return()
endif()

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
  string(APPEND content
    "add_test([=[${NAME}.NO_SUITES]=] [=[${NAME}.NO_SUITES]=])\n")
endif()
file(WRITE "${OUTPUT}" "${content}")
