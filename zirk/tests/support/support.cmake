# What the zirk tests, benchmarks and fuzz targets share: headers under
# support/ (included as "tests/support/<name>.h", like every zirk header by
# its path from zirk/; each says what it offers at its top), the one main of
# the GoogleTest programs and the one main of the benchmarks. Each test
# folder that uses it includes this file; the targets are made once. The
# benchmarks and fuzz targets link zirk_test_support also in a build without
# tests.
include_guard(GLOBAL)

add_library(zirk_test_support INTERFACE)
target_include_directories(zirk_test_support INTERFACE ${CMAKE_CURRENT_LIST_DIR}/../..)
target_link_libraries(zirk_test_support INTERFACE Qt6::Core)

# The one main of the zirk benchmarks (benchmain.h): zirk_bench_main makes the
# GUI application object, zirk_bench_main_widgets the widget one.
if(BUILD_BENCHMARKS)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    add_library(zirk_bench_main OBJECT ${CMAKE_CURRENT_LIST_DIR}/benchmain.cpp)
    target_link_libraries(zirk_bench_main PUBLIC zirk_test_support benchmark::benchmark Qt6::Gui)
    add_library(zirk_bench_main_widgets OBJECT ${CMAKE_CURRENT_LIST_DIR}/benchmain.cpp)
    target_compile_definitions(zirk_bench_main_widgets PRIVATE ZIRK_BENCH_WIDGETS)
    target_link_libraries(zirk_bench_main_widgets PUBLIC zirk_test_support benchmark::benchmark Qt6::Widgets)
  endif()
endif()

if(NOT BUILD_TESTING)
  return()
endif()

# Labels and values are measured with fonts, which need an application
# object: zirk_test_main makes the GUI one, zirk_test_main_widgets the widget
# one for windows, menus and dialogs.
add_library(zirk_test_main OBJECT ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp)
target_link_libraries(zirk_test_main PUBLIC GTest::gtest Qt6::Gui)
add_library(zirk_test_main_widgets OBJECT ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp)
target_compile_definitions(zirk_test_main_widgets PRIVATE ZIRK_TEST_WIDGETS)
target_link_libraries(zirk_test_main_widgets PUBLIC GTest::gtest Qt6::Widgets)
