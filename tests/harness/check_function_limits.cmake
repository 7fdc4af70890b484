# Every test that QtTest runs may use its whole CTest limit: QtTest's own
# limit on one of its functions (QTEST_FUNCTION_TIMEOUT, in ms) is never
# shorter, however and wherever the test's limit was set.
# Run as: cmake -Dctest=<ctest> -Dbuild=<build dir> -P check_function_limits.cmake
execute_process(COMMAND "${ctest}" --show-only=json-v1 WORKING_DIRECTORY "${build}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "ctest could not list the tests of ${build}")
endif()

# A property of test number `index` (its JSON value), or empty.
function(test_property index property out)
  set(${out} "" PARENT_SCOPE)
  string(JSON count ERROR_VARIABLE none LENGTH "${listing}" tests ${index} properties)
  if(none OR count EQUAL 0)
    return()
  endif()
  math(EXPR last "${count} - 1")
  foreach(p RANGE ${last})
    string(JSON name GET "${listing}" tests ${index} properties ${p} name)
    if(name STREQUAL property)
      string(JSON value GET "${listing}" tests ${index} properties ${p} value)
      set(${out} "${value}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

string(JSON tests LENGTH "${listing}" tests)
math(EXPR last "${tests} - 1")
set(bounded 0)
set(faults "")
foreach(index RANGE ${last})
  string(JSON test GET "${listing}" tests ${index} name)
  test_property(${index} ENVIRONMENT environment)
  if(NOT environment MATCHES ".*QTEST_FUNCTION_TIMEOUT=([0-9]+)")  # the last one counts
    continue()
  endif()
  set(function_ms ${CMAKE_MATCH_1})
  test_property(${index} TIMEOUT seconds)
  if(seconds STREQUAL "")
    set(seconds 1500)  # CTest's own default
  endif()
  string(REGEX REPLACE "\\.0*$" "" seconds "${seconds}")  # listed as 900.0
  math(EXPR test_ms "${seconds} * 1000")
  math(EXPR bounded "${bounded} + 1")
  if(function_ms LESS test_ms)
    string(APPEND faults "\n  ${test}: QtTest ends a function after ${function_ms} ms, CTest the test after ${test_ms} ms")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "QtTest would end these tests before CTest:${faults}")
endif()
if(bounded EQUAL 0)
  message(FATAL_ERROR "no test of ${build} has a QtTest limit")
endif()
message(STATUS "${bounded} tests: QtTest's limit is no shorter than CTest's")
