# What both MinGW-w64 toolchain files share; they set VELK_MINGW_TRIPLET first.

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

# The sources use the common maths constants (M_PI), which the C library
# here declares only on request.
add_compile_definitions(_USE_MATH_DEFINES)

# Modules and programs depend on system DLLs only: the compiler's run-time
# libraries go inside each file.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
