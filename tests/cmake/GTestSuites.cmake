# gtest_add_suites(<program> LABELS <label>)
#
# One CTest test per test suite of a GoogleTest program: "<program>.<Suite>" runs
# "<program> --gtest_filter=<Suite>.*", so a suite's cases share one process. A start of
# a sanitized test program costs about a second of processor time (the sanitizers' set-up
# and the leak check at exit), far more than most cases take, so starting one per case
# spent most of the suite's time on start-ups. The suites are listed when ctest starts
# (with the program's --gtest_list_tests), again whenever the program or the listing
# script is newer than the list, and again at every start until a listing names suites:
# a listing that failed once (a memory limit, a crash) is never kept in place of the
# suites. A program that is not built, cannot be listed or lists no suites gets one test
# that fails and says why ("<program>.NOT_BUILT", ".LIST_TESTS", ".NO_SUITES").
#
# Each suite writes its cases' results to GTEST_RESULTS_DIR/<test name>.xml ("/" of a
# parameterised suite's name as "_"); scripts/test counts the cases from those files.
set(GTEST_RESULTS_DIR ${PROJECT_BINARY_DIR}/gtest-results)
set(GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GTestSuitesList.cmake)
set(GTEST_SUITES_FAILED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/GTestSuitesFailed.cmake)

function(gtest_add_suites program)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "LABELS" "")
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${program}_suites.cmake)
  set(failed ${CMAKE_CURRENT_BINARY_DIR}/${program}_suites_failed.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(program \"$<TARGET_FILE:${program}>\")
if(NOT EXISTS \"\${program}\")
  add_test([=[${program}.NOT_BUILT]=] \"${CMAKE_COMMAND}\" -D [=[NAME=${program}]=]
    -D \"REASON=\${program} is not built\" -P \"${GTEST_SUITES_FAILED_SCRIPT}\")
  set_tests_properties([=[${program}.NOT_BUILT]=] PROPERTIES LABELS [=[${ARG_LABELS}]=])
  return()
endif()
if(NOT EXISTS \"${listed}\" OR \"\${program}\" IS_NEWER_THAN \"${listed}\"
    OR \"${GTEST_SUITES_SCRIPT}\" IS_NEWER_THAN \"${listed}\")
  execute_process(COMMAND \"${CMAKE_COMMAND}\"
    -D PROGRAM=\${program} -D NAME=${program} -D LABEL=${ARG_LABELS}
    -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR} -D RESULTS_DIR=${GTEST_RESULTS_DIR}
    -D OUTPUT=${listed} -D FAILED=${failed} -D FAILED_SCRIPT=${GTEST_SUITES_FAILED_SCRIPT}
    -P \"${GTEST_SUITES_SCRIPT}\")
endif()
if(EXISTS \"${listed}\")
  include(\"${listed}\")
elseif(EXISTS \"${failed}\")
  include(\"${failed}\")
else()
  add_test([=[${program}.LIST_TESTS]=] \"${CMAKE_COMMAND}\" -D [=[NAME=${program}]=]
    -D [=[REASON=the listing of its suites wrote nothing]=] -P \"${GTEST_SUITES_FAILED_SCRIPT}\")
  set_tests_properties([=[${program}.LIST_TESTS]=] PROPERTIES LABELS [=[${ARG_LABELS}]=])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
