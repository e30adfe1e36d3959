# How the suite's folders and targets are put together.
#
#   suite_add_subdirectories(folder...)
#     add_subdirectory() for each folder, in the order given. Lists are
#     explicit: a listed folder without a CMakeLists.txt stops the configure,
#     and so does a folder beside the listed ones that has a CMakeLists.txt but
#     is not listed, so a renamed or new folder never silently drops a module
#     and its tests.
#
#   suite_target_options(dir)
#     Gives every target defined under dir the warnings (cmake/Warnings.cmake)
#     and the instrumentation (cmake/Sanitizers.cmake) as options of the target
#     itself. The top-level CMakeLists.txt calls it once every folder is in.

function(suite_add_subdirectories)
  set(_parents)
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${folder} is listed but has no CMakeLists.txt "
                          "(renamed or removed? change the list in ${CMAKE_CURRENT_LIST_FILE})")
    endif()
    add_subdirectory(${folder})
    get_filename_component(_parent ${folder} DIRECTORY)
    if(_parent STREQUAL "")
      set(_parent .)
    endif()
    list(APPEND _parents ${_parent})
  endforeach()
  list(REMOVE_DUPLICATES _parents)
  foreach(parent IN LISTS _parents)
    if(parent STREQUAL ".")
      set(_pattern ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    else()
      set(_pattern ${CMAKE_CURRENT_SOURCE_DIR}/${parent}/*/CMakeLists.txt)
    endif()
    file(GLOB _found RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${_pattern})
    foreach(file IN LISTS _found)
      get_filename_component(_folder ${file} DIRECTORY)
      if(NOT _folder IN_LIST ARGN)
        message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${_folder} has a CMakeLists.txt but is not "
                            "listed in ${CMAKE_CURRENT_LIST_FILE}: add it to the list")
      endif()
    endforeach()
  endforeach()
endfunction()

function(suite_target_options dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS _targets)
    get_target_property(_type ${t} TYPE)
    if(_type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      # First on the command line, where flags of the directory used to be.
      target_compile_options(${t} BEFORE PRIVATE ${SUITE_WARNING_OPTIONS} ${SUITE_INSTRUMENT_COMPILE_OPTIONS})
    endif()
    if(_type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$" AND SUITE_INSTRUMENT_LINK_OPTIONS)
      target_link_options(${t} BEFORE PRIVATE ${SUITE_INSTRUMENT_LINK_OPTIONS})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS _subdirs)
    suite_target_options(${sub})
  endforeach()
endfunction()
