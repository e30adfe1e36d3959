# add_machine(NAME name SOURCES a.cpp ... [LIBS lib ...] [VALIDATE_ARGS arg ...] [TEST_ONLY])
#   Builds the loadable module `name.so` (no lib prefix) into
#   ${CMAKE_BINARY_DIR}/machines (TEST_ONLY: ${CMAKE_BINARY_DIR}/tests/machines),
#   compiled with hidden visibility and linked with a version script so that it
#   exports GetInfo, CreateMachine and DeleteMachine and nothing else.
#   Registers the test `validate_<name>`: `machine-host validate name.so VALIDATE_ARGS`
#   (not for TEST_ONLY modules, which exist to be driven by tests). A `name.validate`
#   file in the machine's folder (what the validator relaxes for it, and why) is
#   copied beside the module, where a plain `machine-host validate` finds it.
#
# add_machine_test(NAME test MACHINE name SOURCES a.cpp ... [LIBS lib ...])
#   A GoogleTest program linked with machine_testkit that is built after the
#   module; machine_testkit::machinePath("name") finds the module.

set(VELK_MACHINE_DIR ${CMAKE_BINARY_DIR}/machines CACHE INTERNAL "where machine modules land")
set(VELK_TEST_MACHINE_DIR ${CMAKE_BINARY_DIR}/tests/machines CACHE INTERNAL "where test-only machine modules land")
set(VELK_MACHINE_EXPORT_MAP ${CMAKE_CURRENT_LIST_DIR}/machine_exports.map CACHE INTERNAL "")

function(add_machine)
  cmake_parse_arguments(M "TEST_ONLY" "NAME" "SOURCES;LIBS;VALIDATE_ARGS" ${ARGN})
  if(NOT M_NAME OR NOT M_SOURCES)
    message(FATAL_ERROR "add_machine needs NAME and SOURCES")
  endif()
  set(out ${VELK_MACHINE_DIR})
  if(M_TEST_ONLY)
    set(out ${VELK_TEST_MACHINE_DIR})
  endif()
  add_library(${M_NAME} MODULE ${M_SOURCES})
  target_link_libraries(${M_NAME} PRIVATE machine_contract ${M_LIBS})
  set_target_properties(${M_NAME} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${out}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  # What the validator relaxes for the machine, beside the module.
  set(_validate ${CMAKE_CURRENT_SOURCE_DIR}/${M_NAME}.validate)
  if(EXISTS ${_validate})
    configure_file(${_validate} ${out}/${M_NAME}.validate COPYONLY)
  endif()
  if(WIN32)
    # A DLL whose export table holds only the functions marked for export
    # (the contract's), with the compiler's run-time libraries linked in.
    set_target_properties(${M_NAME} PROPERTIES SUFFIX ".dll")
    target_link_options(${M_NAME} PRIVATE "LINKER:--exclude-all-symbols" "LINKER:--no-undefined")
    return()
  endif()
  set_target_properties(${M_NAME} PROPERTIES
    SUFFIX ".so"
    LINK_DEPENDS ${VELK_MACHINE_EXPORT_MAP})
  target_link_options(${M_NAME} PRIVATE "LINKER:--version-script=${VELK_MACHINE_EXPORT_MAP}")
  if(NOT SANITIZE)
    # Unresolved symbols are a build error, not a load-time surprise in the host.
    target_link_options(${M_NAME} PRIVATE "LINKER:-z,defs")
  endif()
  if(EXISTS ${_validate} AND NOT M_TEST_ONLY)
    # Beside the installed module, where a validate of it looks.
    include(GNUInstallDirs)
    install(FILES ${_validate} DESTINATION ${CMAKE_INSTALL_LIBDIR}/zirk-suite/machines)
  endif()
  if(BUILD_TESTING AND NOT M_TEST_ONLY)
    add_test(NAME validate_${M_NAME}
             COMMAND machine-host validate $<TARGET_FILE:${M_NAME}> ${M_VALIDATE_ARGS})
    if(COMMAND velk_windows_machine_checks)
      velk_windows_machine_checks(${M_NAME} $<TARGET_FILE:${M_NAME}> ${M_VALIDATE_ARGS})
    endif()
  endif()
endfunction()

function(add_machine_test)
  cmake_parse_arguments(T "" "NAME;MACHINE" "SOURCES;LIBS" ${ARGN})
  if(NOT BUILD_TESTING)
    return()
  endif()
  suite_add_test(NAME ${T_NAME} SOURCES ${T_SOURCES} LIBS machine_testkit ${T_LIBS})
  if(T_MACHINE)
    add_dependencies(${T_NAME} ${T_MACHINE})
  endif()
endfunction()
