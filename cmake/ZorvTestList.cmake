# Lists the tests of one GoogleTest program and writes the CTest entries that run them in groups,
# so that CTest spreads one program over the cores. Run after each link (see zorv_test):
#   cmake -D TEST_EXE=... -D TEST_NAME=... -D TEST_LABELS=a,b -D SOURCE_DIR=... -D CACHE_DIR=...
#         -D OUT=... -P ZorvTestList.cmake
#
# Tests that run on one back end (names ending in /SQLite or /PostgreSQL) are grouped by suite
# and back end; the others of the program form one group. A group is cut into entries of even
# size, named <program>[.<suite>.<back end>][.<part>] (parts from 2): the first
# entry of the other tests keeps the program's own name.

cmake_minimum_required(VERSION 3.25)
set(group_size 8)   # tests of one back end in one entry, at most
set(rest_size 16)   # other tests in one entry, at most

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "${TEST_EXE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TEST_EXE} --gtest_list_tests failed (${rc}):\n${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(groups "")
set(suite "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE "  +#.*$" "" line "${line}")
  if(line MATCHES "^  ([^ ].*)$")
    set(test "${CMAKE_MATCH_1}")
    # Disabled tests are run only by the program's own tests, as helpers in another process.
    if(test MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
      continue()
    endif()
    if(test MATCHES "/(SQLite|PostgreSQL)$")
      set(backend "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "[^A-Za-z0-9_]" "_" key "${suite}_${backend}")
      set(title "${suite}.${backend}")
    else()
      set(key "_rest")
      set(title "")
      set(backend "")
    endif()
    if(NOT key IN_LIST groups)
      list(APPEND groups "${key}")
      set(group_title_${key} "${title}")
      set(group_backend_${key} "${backend}")
      set(group_tests_${key} "")
    endif()
    list(APPEND group_tests_${key} "${suite}.${test}")
  elseif(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  endif()
endforeach()

# The company templates made by the build's libraries are kept for every program of the build,
# stamped with the static libraries found under the build folder (the cache folder's parent).
get_filename_component(build_dir "${CACHE_DIR}" DIRECTORY)
set(env "QT_QPA_PLATFORM=offscreen;ZORV_SOURCE_DIR=${SOURCE_DIR};ZORV_TEST_CACHE=${CACHE_DIR};ZORV_TEST_BUILD=${build_dir}")
string(REPLACE "," ";" labels "${TEST_LABELS}")
set(out "")
# The other tests first. CTest starts the entries of higher COST first.
list(REMOVE_ITEM groups "_rest")
if(DEFINED group_tests__rest)
  list(PREPEND groups "_rest")
endif()
foreach(key IN LISTS groups)
  set(tests ${group_tests_${key}})
  list(LENGTH tests count)
  # Parts of even size.
  if(group_title_${key} STREQUAL "")
    set(most ${rest_size})
  else()
    set(most ${group_size})
  endif()
  math(EXPR parts "(${count} + ${most} - 1) / ${most}")
  math(EXPR size "(${count} + ${parts} - 1) / ${parts}")
  set(index 0)
  set(part 0)
  while(index LESS count)
    math(EXPR part "${part} + 1")
    math(EXPR last "${index} + ${size} - 1")
    if(last GREATER_EQUAL count)
      math(EXPR last "${count} - 1")
    endif()
    set(filter "")
    foreach(i RANGE ${index} ${last})
      list(GET tests ${i} t)
      string(APPEND filter ":${t}")
    endforeach()
    string(SUBSTRING "${filter}" 1 -1 filter)
    math(EXPR n "${last} - ${index} + 1")
    math(EXPR index "${last} + 1")

    set(name "${TEST_NAME}")
    if(NOT group_title_${key} STREQUAL "")
      string(APPEND name ".${group_title_${key}}")
    endif()
    if(part GREATER 1)
      string(APPEND name ".${part}")
    endif()
    # A PostgreSQL test costs several times a SQLite one.
    if(group_backend_${key} STREQUAL "PostgreSQL")
      math(EXPR cost "${n} * 10")
    else()
      math(EXPR cost "${n} * 2")
    endif()
    string(APPEND out "add_test([==[${name}]==] [==[${TEST_EXE}]==] [==[--gtest_filter=${filter}]==])\n")
    string(APPEND out "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${env}]==] TIMEOUT 900 COST ${cost}")
    if(NOT labels STREQUAL "")
      string(APPEND out " LABELS [==[${labels}]==]")
    endif()
    string(APPEND out ")\n")
  endwhile()
endforeach()

if(out STREQUAL "")
  # A program without tests still runs once, as before.
  string(APPEND out "add_test([==[${TEST_NAME}]==] [==[${TEST_EXE}]==])\n")
  string(APPEND out "set_tests_properties([==[${TEST_NAME}]==] PROPERTIES ENVIRONMENT [==[${env}]==] TIMEOUT 900)\n")
endif()
file(WRITE "${OUT}.new" "${out}")
file(RENAME "${OUT}.new" "${OUT}")
