# Read by CTest when it lists the tests: one test per seed of MONKEY_SEEDS (seeds and ranges
# separated by commas or spaces, "1-4,226", "101-400"; unset, the suite's own seeds), each
# running MONKEY_STEPS steps (unset, the suite's own). The test program reads the same two.
set(wanted "$ENV{MONKEY_SEEDS}")
if(wanted STREQUAL "")
  set(wanted "1-4,226")
endif()
set(steps "$ENV{MONKEY_STEPS}")
if(NOT steps MATCHES "^[1-9][0-9]*$")
  set(steps 300)
endif()
# Under the sanitizers a step takes up to about a tenth of a second.
math(EXPR timeout "300 + ${steps} / 4")
string(REGEX REPLACE "[ ,;]+" ";" parts "${wanted}")
set(seeds "")
foreach(part IN LISTS parts)
  if(part MATCHES "^([0-9]+)-([0-9]+)$")
    foreach(seed RANGE ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
      list(APPEND seeds ${seed})
    endforeach()
  elseif(part MATCHES "^[0-9]+$")
    list(APPEND seeds ${part})
  elseif(NOT part STREQUAL "")
    message(WARNING "MONKEY_SEEDS: '${part}' is neither a seed nor a range")
  endif()
endforeach()
list(REMOVE_DUPLICATES seeds)
foreach(seed IN LISTS seeds)
  set(name "Seeds/MonkeyTest.RunsWithoutFault/Seed${seed}")
  add_test("${name}" "${MONKEY_EXE}" "--gtest_filter=${name}")
  set_tests_properties("${name}" PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;MONKEY_SEEDS=${seed};MONKEY_STEPS=${steps}"
    LABELS monkey TIMEOUT ${timeout})
endforeach()
