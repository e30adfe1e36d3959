# CTest entries for the Windows modules that scripts/windows-build cross-builds
# into ${VELK_WINDOWS_BUILD_ROOT}/win-i686 and win-x86_64 (./test runs it
# after the Linux build). The 32-bit modules are checked statically; the
# 64-bit ones run under wine64. A check whose cross build, MinGW-w64 or wine
# is missing says so and is reported as skipped.
if(WIN32 OR NOT BUILD_TESTING)
  return()
endif()

set(VELK_WINDOWS_BUILD_ROOT ${PROJECT_SOURCE_DIR}/build CACHE PATH "where scripts/windows-build puts win-i686 and win-x86_64")
find_program(VELK_PYTHON3 python3)
if(NOT VELK_PYTHON3)
  message(STATUS "python3 not found: no checks of the Windows modules")
  return()
endif()

set(_win_checks ${PROJECT_SOURCE_DIR}/scripts/windows-checks.py)
set(_win32 ${VELK_WINDOWS_BUILD_ROOT}/win-i686)
set(_win64 ${VELK_WINDOWS_BUILD_ROOT}/win-x86_64)
set(_win64_host ${_win64}/bin/machine-host.exe)

function(_velk_windows_test name)
  add_test(NAME ${name} COMMAND ${VELK_PYTHON3} ${_win_checks} ${ARGN})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS windows TIMEOUT 900)
  # Runs with windows share one wine prefix and its X server: one at a time.
  if("${ARGN}" MATCHES "^(wine-command|wine-overlays|wine-program)")
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine_display)
  endif()
endfunction()

# Called by add_machine() for every machine module.
function(velk_windows_machine_checks name linux_module)
  _velk_windows_test(windows_i686_${name} static-machine ${_win32}/machines/${name}.dll ${linux_module})
  _velk_windows_test(windows_x64_validate_${name} wine-validate ${_win64_host} ${_win64}/machines/${name}.dll ${ARGN})
  if(TARGET machine-host-cross)
    _velk_windows_test(windows_x64_render_${name} wine-render ${_win64_host} ${_win64}/machines/${name}.dll
                       $<TARGET_FILE:machine-host-cross> ${linux_module})
  endif()
endfunction()

# The command button of three machines through the system's own message box
# and file dialog.
function(velk_windows_command_checks)
  _velk_windows_test(windows_x64_command_two_pole_filter wine-command ${_win64_host}
                     ${_win64}/machines/two_pole_filter.dll "system message box [2-Pole Filter - Help]")
  _velk_windows_test(windows_x64_command_additive_synth wine-command ${_win64_host}
                     ${_win64}/machines/additive_synth.dll "system message box [About Mirelle GlimSynth]")
  _velk_windows_test(windows_x64_command_soundfont_player wine-command ${_win64_host}
                     ${_win64}/machines/soundfont_player.dll "system message box [FluidSynth]"
                     "was not found" "system dialog [Open]")
endfunction()

function(velk_windows_overlay_checks)
  _velk_windows_test(windows_i686_overlay_display static-overlay ${_win32}/overlays/overlay_display.dll
                     Initialize Finalize HandlePluginMessage)
  _velk_windows_test(windows_i686_overlay_probe static-overlay ${_win32}/overlays/overlay_probe.dll
                     Initialize Finalize)
  _velk_windows_test(windows_x64_overlays wine-overlays ${_win64}/bin/overlay-check.exe ${_win64}/overlays)
  _velk_windows_test(windows_x64_overlay_platform wine-program ${_win64}/bin/overlay-platform-check.exe)
endfunction()
