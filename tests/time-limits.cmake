# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming them, when tests of the suite have no time limit of their own: without one a
# hanging test would hold the whole run.
#
#   cmake -DCTEST=ctest -DBUILD=build-folder -P time-limits.cmake
execute_process(COMMAND ${CTEST} --test-dir ${BUILD} --show-only=json-v1
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest could not list the tests")
endif()
string(JSON count LENGTH "${listing}" tests)
if(count EQUAL 0)
  message(FATAL_ERROR "no tests listed")
endif()

set(unlimited)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON test GET "${listing}" tests ${i})
  string(JSON name GET "${test}" name)
  set(limit 0)
  string(JSON properties ERROR_VARIABLE none LENGTH "${test}" properties)
  if(NOT none AND properties GREATER 0)
    math(EXPR lastProperty "${properties} - 1")
    foreach(j RANGE ${lastProperty})
      string(JSON property GET "${test}" properties ${j} name)
      if(property STREQUAL "TIMEOUT")
        string(JSON limit GET "${test}" properties ${j} value)
      endif()
    endforeach()
  endif()
  if(NOT limit GREATER 0)
    list(APPEND unlimited ${name})
  endif()
endforeach()

if(unlimited)
  list(JOIN unlimited "\n  " names)
  message(FATAL_ERROR "tests without a time limit:\n  ${names}")
endif()
message(STATUS "${count} tests, each with a time limit")
