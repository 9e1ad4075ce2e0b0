# cmake -D NAME=<program> -D REASON=<text> [-D PROGRAM=<path>] -P GTestSuitesFailed.cmake
#
# The test that stands for a program's suites when they could not be listed
# (GTestSuites.cmake): it always fails, with the reason and what the program's
# --gtest_list_tests says now, so the run fails instead of counting none of its cases.
if(DEFINED PROGRAM AND EXISTS "${PROGRAM}")
  execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
    RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  message("${PROGRAM} --gtest_list_tests now (${status}):\n${listing}${errors}")
endif()
message(FATAL_ERROR "${NAME}: its suites were not run: ${REASON}; "
  "they are listed again when ctest next starts")
