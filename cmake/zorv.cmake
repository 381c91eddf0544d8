# zorv_library(<name> SOURCES ... [DEPS ...] [MOC])
#   One static library per source folder, target zorv_<name>.
function(zorv_library name)
  cmake_parse_arguments(A "MOC" "" "SOURCES;DEPS" ${ARGN})
  add_library(zorv_${name} STATIC ${A_SOURCES})
  target_include_directories(zorv_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(zorv_${name} PUBLIC ${A_DEPS})
  if(A_MOC)
    set_target_properties(zorv_${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# zorv_test(<name> SOURCES ... [DEPS ...] [LABELS ...] [MOC])
#   One GoogleTest program, registered with CTest as one test.
function(zorv_test name)
  cmake_parse_arguments(A "MOC" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(test_${name} ${A_SOURCES})
  target_link_libraries(test_${name} PRIVATE zorv_testsupport ${A_DEPS} GTest::gtest)
  if(A_MOC)
    set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
  endif()
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZORV_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
    TIMEOUT 900)
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()
