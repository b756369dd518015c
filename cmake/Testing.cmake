# GoogleTest helpers: one test binary per library or area, registered with CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

# stell_add_test(NAME name SOURCES ... LIBS ... [GUI] [TIMEOUT seconds])
# GUI tests run on the offscreen Qt platform.
function(stell_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  # Each test case's time limit; whole runs over several simulated monitors need more.
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  # Every test may use the shared helpers of tests/support.
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gmock)
  if(NOT T_GUI)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  endif()
  # Qt keeps process-wide caches alive until exit, so leak checks run on the non-GUI tests only.
  if(T_GUI)
    set(leaks 0)
  else()
    set(leaks 1)
  endif()
  set(test_env "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=${leaks}:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${test_env}" TIMEOUT ${T_TIMEOUT})
endfunction()

# stell_add_test_support(NAME name SOURCES ... LIBS ...)
# Helpers that several test programs share, compiled once into a static library that each of them links, rather
# than once per program.
function(stell_add_test_support)
  cmake_parse_arguments(S "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${S_NAME} STATIC ${S_SOURCES})
  target_link_libraries(${S_NAME} PUBLIC ${S_LIBS} test_support GTest::gtest GTest::gmock)
endfunction()
