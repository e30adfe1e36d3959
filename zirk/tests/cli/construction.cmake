# zirk-cli play; included from this folder's CMakeLists.txt.
if(TARGET zirk-cli)
  suite_add_test(NAME cli_play_tests OWN_MAIN
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/play_cli_test.cpp
    LIBS zirk_document zirk_test_main zirk_test_support GTest::gtest
    ENV HOME=${_home})
  if(TARGET cli_play_tests)
    add_dependencies(cli_play_tests zirk-cli)
    target_compile_definitions(cli_play_tests PRIVATE
      ZIRK_CLI="$<TARGET_FILE:zirk-cli>"
      ZIRK_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
  endif()
endif()
