# The warnings our own code is built with. They are given to each target the
# suite defines (cmake/SuiteTargets.cmake), not to the directory, so that the
# compiler checks run while configuring and any code brought in from outside
# are left as they are; third-party headers come in as system includes.
set(SUITE_WARNING_OPTIONS
  $<$<COMPILE_LANGUAGE:CXX>:-Wall>
  $<$<COMPILE_LANGUAGE:CXX>:-Wextra>
  $<$<COMPILE_LANGUAGE:C>:-Wall>
  $<$<COMPILE_LANGUAGE:C>:-Wextra>
)

# ./test builds with warnings as errors so that the tree stays free of them;
# other builds (a user's, a newer compiler's) still just warn.
option(WARNINGS_AS_ERRORS "Treat the suite's warnings as errors" OFF)
if(WARNINGS_AS_ERRORS)
  list(APPEND SUITE_WARNING_OPTIONS -Werror)
endif()
