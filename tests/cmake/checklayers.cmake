# Configures the small project under FIXTURE once per case and checks that the layer rules
# accept the sound layout and refuse each breach with a message naming it.
cmake_policy(SET CMP0007 NEW)
set(cases
  "sound|0|"
  "logic_includes_form|1|src/shop/cases/leak.cpp \\(zorv_shop, layer 3\\) includes shop/forms/ of zorv_shop_forms, layer 5"
  "logic_links_form|1|zorv_shop is below the screens but links zorv_shop_forms"
  "foundation_links_logic|1|zorv_foundation_base \\(layer 1\\) links zorv_shop of the higher layer 3"
  "foundation_includes_logic|1|src/foundation/base/cases/reachesup.cpp \\(zorv_foundation_base, layer 1\\) includes shop/ of zorv_shop, layer 3"
  "folders_include_each_other|1|src/shop/ and src/stock/ include each other: src/shop/cases/cycle.cpp: #include \"stock/stock.h\" and src/stock/stock.cpp: #include \"shop/rules.h\""
  "logic_folders_loop|1|The logic libraries of src/ include each other in a loop, src/shop/ -> src/till/ -> src/stock/ -> src/shop/: src/shop/cases/totill.cpp: #include \"till/till.h\" src/till/cases/tostock.cpp: #include \"stock/stock.h\" src/stock/stock.cpp: #include \"shop/rules.h\""
  "logic_includes_a_folder_above|1|src/shop/cases/totill.cpp \\(zorv_shop\\) includes till/, but src/shop/ sits below src/till/"
  "logic_links_a_folder_above|1|zorv_shop links zorv_till, but src/shop/ sits below src/till/"
  "screen_closes_a_loop|0|")
set(failures "")
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 should_fail)
  list(LENGTH parts n)
  set(expected "")
  if(n GREATER 2)
    list(GET parts 2 expected)
  endif()
  file(REMOVE_RECURSE ${WORK}/${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${FIXTURE} -B ${WORK}/${name} -G ${GENERATOR}
      -D ZORV_CMAKE_DIR=${ZORV_CMAKE_DIR} -D CASE=${name}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REGEX REPLACE "[ \n]+" " " text "${out} ${err}")
  if(should_fail AND rc EQUAL 0)
    list(APPEND failures "${name}: configured, but should have been refused")
  elseif(NOT should_fail AND NOT rc EQUAL 0)
    list(APPEND failures "${name}: refused: ${text}")
  elseif(expected AND NOT text MATCHES "${expected}")
    list(APPEND failures "${name}: refused without the expected message: ${text}")
  endif()
endforeach()
if(failures)
  string(REPLACE ";" "\n" failures "${failures}")
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "every layer case behaved")
