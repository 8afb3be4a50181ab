# veltrane_test(NAME SOURCES file... [WIDGETS] [ENV var=value...])
# One Qt Test executable per unit, on the offscreen platform; WIDGETS labels the tests that build windows.
function(veltrane_test name)
  cmake_parse_arguments(T "WIDGETS" "" "SOURCES;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE veltrane_test_support)
  add_test(NAME ${name} COMMAND ${name})
  set(env "TZ=Europe/Moscow" "LANG=ru_RU.UTF-8" "LC_ALL=ru_RU.UTF-8" "DBUS_SESSION_BUS_ADDRESS=disabled:" ${T_ENV})
  # Every test runs on the offscreen platform (some logic tests paint too); WIDGETS only labels the test, so
  # `ctest -L widgets` picks the tests that build windows.
  list(APPEND env "QT_QPA_PLATFORM=offscreen")
  if(T_WIDGETS)
    set_tests_properties(${name} PROPERTIES LABELS widgets)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
