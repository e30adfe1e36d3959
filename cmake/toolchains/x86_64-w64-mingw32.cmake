# Cross-building the Windows modules with MinGW-w64 (Debian's mingw-w64).
#   cmake -S . -B build/win-x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELK_MINGW_TRIPLET x86_64-w64-mingw32)

# The posix thread model: its libstdc++ has std::thread and friends; linked
# statically below, so no winpthread DLL ships with a module.
find_program(CMAKE_C_COMPILER NAMES ${VELK_MINGW_TRIPLET}-gcc-posix ${VELK_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${VELK_MINGW_TRIPLET}-g++-posix ${VELK_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VELK_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VELK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Modules and programs depend on system DLLs only: the compiler's run-time
# libraries go inside each file.
# The sources use the common maths constants (M_PI), which the C library
# here declares only on request.
add_compile_definitions(_USE_MATH_DEFINES)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
