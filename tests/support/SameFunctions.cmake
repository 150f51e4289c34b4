# cmake -DTEST=program -DFUNCTIONS="a;b;c" -P SameFunctions.cmake: fails unless the QtTest
# program's own list of test functions (-functions) is exactly FUNCTIONS, so a test run
# function by function never leaves one out.
execute_process(COMMAND ${TEST} -functions OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST} -functions failed: ${status}")
endif()
string(REPLACE "()" "" listed "${listed}")
string(STRIP "${listed}" listed)
string(REPLACE "\n" ";" listed "${listed}")
if(NOT listed STREQUAL FUNCTIONS)
  message(FATAL_ERROR "${TEST} declares ${listed}\nctest runs ${FUNCTIONS}")
endif()
