# What views ask of the document: painting, pointing, reconstraining, mouse
# gestures, animated points, traces and the construction list's sentences;
# included from this folder's CMakeLists.txt.
suite_add_test(NAME document_view_tests OWN_MAIN
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/viewlayer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gesture_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/animator_test.cpp
  LIBS zirk_document zirk_test_main zirk_test_support GTest::gtest GTest::gmock)
