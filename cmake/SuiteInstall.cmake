# Install rules for the deliverables of the other families, collected from the
# folders that define them so that a family needs no install lines of its own:
# host programs go to bin/, loadable modules and shared libraries to
# lib/zirk-suite/<family>/. Test, benchmark and fuzz programs are left out.
include(GNUInstallDirs)

function(_suite_collect_targets dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS _subdirs)
    if(NOT sub MATCHES "/(tests|bench|fuzz)(/|$)")
      _suite_collect_targets(${sub} _more)
      list(APPEND _targets ${_more})
    endif()
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

function(suite_install_family family)
  # Only families this build configured (the others are switched off).
  get_property(_added DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  if(NOT ${PROJECT_SOURCE_DIR}/${family} IN_LIST _added)
    return()
  endif()
  _suite_collect_targets(${PROJECT_SOURCE_DIR}/${family} _targets)
  foreach(t IN LISTS _targets)
    get_target_property(_type ${t} TYPE)
    get_target_property(_own ${t} SUITE_NO_INSTALL)
    if(_own)
      continue()  # installed its own way (the LV2 bundles) or a build-time tool
    endif()
    get_target_property(_out ${t} RUNTIME_OUTPUT_DIRECTORY)
    if(_type STREQUAL "MODULE_LIBRARY" OR _type STREQUAL "SHARED_LIBRARY")
      # Modules of a family find the family's shared libraries beside them.
      set_target_properties(${t} PROPERTIES INSTALL_RPATH "$ORIGIN")
      install(TARGETS ${t} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/zirk-suite/${family})
    elseif(_type STREQUAL "EXECUTABLE" AND NOT _out MATCHES "/(tests|benchmarks|fuzzers)$"
           AND NOT t MATCHES "(_test|_tests|_bench|_fuzz)")
      set_target_properties(${t} PROPERTIES
        INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/zirk-suite/${family}")
      install(TARGETS ${t} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    endif()
  endforeach()
endfunction()

foreach(family IN ITEMS machines overlays lib)
  suite_install_family(${family})
endforeach()
