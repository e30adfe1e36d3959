# Instrumentation of our own targets, given to each target the suite defines
# (cmake/SuiteTargets.cmake) rather than to the directory.
#
# SANITIZE: ./test builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding stops the test that triggered it.
#
# BUILD_FUZZERS: every target gets libFuzzer's coverage hooks, so a fuzzer sees
# the branches of the libraries it links, not only its own; suite_add_fuzzer
# adds the fuzzer's entry point. This is the one switch for fuzz coverage.
#
# Leaks that are not ours are listed in one file, cmake/lsan.supp: every test
# (suite_add_test, suite_add_fuzzer), ./test and fuzz/run use it.
set(SUITE_INSTRUMENT_COMPILE_OPTIONS)
set(SUITE_INSTRUMENT_LINK_OPTIONS)
if(SANITIZE)
  list(APPEND SUITE_INSTRUMENT_COMPILE_OPTIONS
       -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  list(APPEND SUITE_INSTRUMENT_LINK_OPTIONS -fsanitize=address,undefined)
endif()
if(BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "BUILD_FUZZERS needs clang (see fuzz/run)")
  endif()
  list(APPEND SUITE_INSTRUMENT_COMPILE_OPTIONS -fsanitize=fuzzer-no-link)
endif()

set(SUITE_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/lsan.supp)
set(SUITE_LSAN_OPTIONS "suppressions=${SUITE_LSAN_SUPPRESSIONS}:print_suppressions=0")
