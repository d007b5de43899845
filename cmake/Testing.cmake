set(ORVELLE_FUZZ_SECONDS 10 CACHE STRING "How long each fuzzer runs in the test command (raise it for a longer search)")
if(ORVELLE_TESTS OR ORVELLE_FUZZ)
  enable_testing()
  include(GoogleTest)
endif()

# Sanitizer and fuzz trees build only what they run.
add_custom_target(orvelle_tsan_tests)
add_custom_target(orvelle_fuzzers)

# orvelle_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2])
# One GoogleTest executable; its cases are registered with ctest one by one.
function(orvelle_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main orvelle_warnings)
  target_compile_definitions(${name} PRIVATE ORVELLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "native;${T_LABELS}")
  if("tsan" IN_LIST T_LABELS)
    add_dependencies(orvelle_tsan_tests ${name})
  endif()
endfunction()

# orvelle_add_fuzzer(NAME SOURCES a.cpp LIBS lib CORPUS dir)
# Built only in the fuzz tree; the test script runs each for a bounded time.
function(orvelle_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT ORVELLE_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(orvelle_fuzzers ${name})
  # New inputs go to a corpus folder in the build tree; the seeds stay read-only.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${work})
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${ORVELLE_FUZZ_SECONDS}
           -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10 ${work} ${F_CORPUS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz)
endfunction()
