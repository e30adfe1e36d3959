# Helpers that register tests, benchmarks and fuzz targets in one way for every family.
#
#   suite_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [OWN_MAIN] [ARGS ...] [ENV VAR=value ...])
#     One executable, one CTest entry, run on the offscreen platform with the
#     suite's leak suppressions. Links GoogleTest and GoogleMock with their
#     main, unless OWN_MAIN is given: then main() is among the SOURCES (QtTest's
#     QTEST_MAIN, or a main that starts a Qt application before GoogleTest) and
#     the program links QtTest instead.
#   suite_add_benchmark(NAME name SOURCES ... LIBS ...)
#     A Google Benchmark program; built with the suite, never run as a test.
#   suite_add_fuzzer(NAME name SOURCES ... LIBS ... [CORPUS dir])
#     With BUILD_FUZZERS on clang: a libFuzzer target. Otherwise: the same entry
#     point driven by a small main over the files in CORPUS, registered as a
#     test, so every input a fuzzer ever found stays a regression test.

find_package(GTest QUIET)

# What every test of ours runs with, set as CTest properties so that a bare
# `ctest` in any build directory gives the verdict ./test gives: the offscreen
# platform, the sanitizers' options, and one font configuration (DejaVu only),
# since tests measure and draw text and must see the same fonts on every
# machine whatever else it has installed.
set(SUITE_FONTCONFIG_FILE ${CMAKE_BINARY_DIR}/fonts.conf)
file(WRITE ${SUITE_FONTCONFIG_FILE} "<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>${CMAKE_BINARY_DIR}/fontconfig-cache</cachedir>
  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>
</fontconfig>
")
set(SUITE_TEST_ENVIRONMENT
    QT_QPA_PLATFORM=offscreen
    FONTCONFIG_FILE=${SUITE_FONTCONFIG_FILE}
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
    LSAN_OPTIONS=${SUITE_LSAN_OPTIONS}
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

function(suite_add_test)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "OWN_MAIN" "NAME" "SOURCES;LIBS;ARGS;ENV" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "suite_add_test(${T_NAME}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  if(T_OWN_MAIN)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test)
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main GTest::gmock)
  endif()
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} ${T_ARGS})
  set(_env ${SUITE_TEST_ENVIRONMENT} ${T_ENV})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${_env}")
endfunction()

function(suite_add_benchmark)
  if(NOT BUILD_BENCHMARKS)
    return()
  endif()
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found; skipping ${ARGV1}")
    return()
  endif()
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

function(suite_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(BUILD_FUZZERS)
    # The libraries it links have the coverage hooks already (cmake/Sanitizers.cmake).
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  elseif(BUILD_TESTING)
    add_executable(${F_NAME} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
    if(F_CORPUS)
      add_test(NAME ${F_NAME}_replay COMMAND ${F_NAME} ${F_CORPUS})
      # The sanitizer refuses single requests beyond what any input of ours
      # needs, so an input that makes a reader allocate by a count from the
      # data fails here even where the memory would never be touched.
      set_tests_properties(${F_NAME}_replay PROPERTIES ENVIRONMENT
        "${SUITE_TEST_ENVIRONMENT};ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:max_allocation_size_mb=512")
    endif()
  endif()
endfunction()
