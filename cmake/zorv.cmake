set(ZORV_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Precompiled headers (system, Qt and GoogleTest headers) for the test programs, built once per
# kind and reused by every program of that kind: core (no widgets) or widgets. The libraries
# do without: their smaller sources gained nothing measurable from a header of this size.
# A holder carries only the definitions that all its users have, so its header stays valid for
# each of them (GCC refuses a precompiled header made with a macro its user lacks).
option(ZORV_PCH "Precompile the system and Qt headers" ON)
# Test code is compiled without optimisation: it is thin calls and checks, the libraries it
# tests keep the build type's flags, and unoptimised test code builds faster.
set(ZORV_TEST_COMPILE_OPTIONS "-O0" CACHE STRING "Extra compile options of the test programs")
function(zorv_pch_holder kind header)
  set(holder zorv_pch_${kind})
  if(TARGET ${holder})
    return()
  endif()
  add_library(${holder} STATIC ${ZORV_CMAKE_DIR}/zorv_pch.cpp)
  target_link_libraries(${holder} PRIVATE Qt6::Core)
  foreach(m Sql Gui Widgets)
    target_include_directories(${holder} PRIVATE $<TARGET_PROPERTY:Qt6::${m},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_link_libraries(${holder} PRIVATE GTest::gtest)
  target_compile_options(${holder} PRIVATE ${ZORV_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${holder} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${ZORV_CMAKE_DIR}/${header}>" <gtest/gtest.h>)
endfunction()

# zorv_pch(<target> <kind>): <target> reuses the precompiled headers of <kind>.
function(zorv_pch target kind)
  if(NOT ZORV_PCH)
    return()
  endif()
  if(kind MATCHES "core$")
    zorv_pch_holder(${kind} zorv_pch_core.h)
  else()
    zorv_pch_holder(${kind} zorv_pch_widgets.h)
  endif()
  target_precompile_headers(${target} REUSE_FROM zorv_pch_${kind})
endfunction()

# zorv_library(<name> SOURCES ... [DEPS ...] [MOC])
#   One static library per source folder, target zorv_<name>. May link widgets.
function(zorv_library name)
  cmake_parse_arguments(A "MOC" "" "SOURCES;DEPS" ${ARGN})
  add_library(zorv_${name} STATIC ${A_SOURCES})
  target_include_directories(zorv_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(zorv_${name} PUBLIC ${A_DEPS})
  if(A_MOC)
    set_target_properties(zorv_${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# zorv_logic_library(<name> SOURCES ... [DEPS ...] [MOC])
#   A library of rules below the screens: it may link Qt Core, Sql and Gui, outside libraries
#   and other logic libraries, never Qt Widgets or a library with forms. Checked once every
#   folder is configured (zorv_check_logic_boundary).
function(zorv_logic_library name)
  zorv_library(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ZORV_LOGIC_TARGETS zorv_${name})
endfunction()

# zorv_test(<name> SOURCES ... [DEPS ...] [LABELS ...] [MOC])
#   One GoogleTest program (with a QApplication). After each link its tests are listed and
#   registered with CTest in small groups (cmake/ZorvTestList.cmake): <name> and <name>.<n> for
#   the tests of no back end, <name>.<suite>.<SQLite|PostgreSQL>[.<n>] for the others. Company
#   templates are kept in <build>/test-cache between the programs of a run.
function(zorv_test name)
  cmake_parse_arguments(A "MOC;LOGIC" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(test_${name} ${A_SOURCES})
  if(A_LOGIC)
    target_link_libraries(test_${name} PRIVATE zorv_testsupport_core ${A_DEPS} GTest::gtest)
    set_property(GLOBAL APPEND PROPERTY ZORV_LOGIC_TESTS test_${name})
    zorv_pch(test_${name} test_core)
  else()
    target_link_libraries(test_${name} PRIVATE zorv_testsupport ${A_DEPS} GTest::gtest)
    zorv_pch(test_${name} test_widgets)
  endif()
  target_compile_definitions(test_${name} PRIVATE ZORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_compile_options(test_${name} PRIVATE ${ZORV_TEST_COMPILE_OPTIONS})
  if(A_MOC)
    set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
  endif()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_tests.cmake)
  string(REPLACE ";" "," labels "${A_LABELS}")
  add_custom_command(TARGET test_${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXE=$<TARGET_FILE:test_${name}> -D TEST_NAME=${name}
      -D TEST_LABELS=${labels}
      -D SOURCE_DIR=${CMAKE_SOURCE_DIR} -D CACHE_DIR=${CMAKE_BINARY_DIR}/test-cache
      -D OUT=${list_file} -P ${ZORV_CMAKE_DIR}/ZorvTestList.cmake
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n  include(\"${list_file}\")\nelse()\n  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# zorv_test_fixture(<name> SOURCES ... [DEPS ...] [LOGIC])
#   Fixture sources shared by several test programs, compiled once into zorv_testfixture_<name>.
#   LOGIC: for logic test programs (no widgets).
function(zorv_test_fixture name)
  cmake_parse_arguments(A "LOGIC" "" "SOURCES;DEPS" ${ARGN})
  set(t zorv_testfixture_${name})
  add_library(${t} STATIC ${A_SOURCES})
  target_compile_definitions(${t} PRIVATE ZORV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_compile_options(${t} PRIVATE ${ZORV_TEST_COMPILE_OPTIONS})
  if(A_LOGIC)
    target_link_libraries(${t} PUBLIC zorv_testsupport_core ${A_DEPS} GTest::gtest)
    set_property(GLOBAL APPEND PROPERTY ZORV_LOGIC_TARGETS ${t})
    zorv_pch(${t} test_core)
  else()
    target_link_libraries(${t} PUBLIC zorv_testsupport ${A_DEPS} GTest::gtest)
    zorv_pch(${t} test_widgets)
  endif()
endfunction()

# zorv_logic_test(<name> SOURCES ... [DEPS ...] [LABELS ...])
#   A test program of logic libraries only: a QCoreApplication, no widgets linked.
function(zorv_logic_test name)
  zorv_test(${name} LOGIC ${ARGN})
endfunction()

# Fails the configuration when a logic library or logic test links anything with widgets.
function(zorv_check_logic_boundary)
  get_property(logic GLOBAL PROPERTY ZORV_LOGIC_TARGETS)
  get_property(tests GLOBAL PROPERTY ZORV_LOGIC_TESTS)
  foreach(t ${logic} ${tests})
    get_target_property(deps ${t} LINK_LIBRARIES)
    if(NOT deps)
      continue()
    endif()
    foreach(d ${deps})
      if(d MATCHES "^Qt6::(Core|Sql|Gui)$" OR d STREQUAL "zorv_testsupport_core")
        continue()
      elseif(d MATCHES "^Qt6::" OR (d MATCHES "^zorv_" AND NOT d IN_LIST logic))
        message(FATAL_ERROR "${t} is below the screens but links ${d}")
      endif()
    endforeach()
  endforeach()
endfunction()
