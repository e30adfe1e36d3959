# Construction roles and playing; included from this folder's CMakeLists.txt.
suite_add_test(NAME construction_tests OWN_MAIN
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/roles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/play_test.cpp
  LIBS zirk_document zirk_test_main zirk_test_support GTest::gtest GTest::gmock)
