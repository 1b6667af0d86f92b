# Cross build for 64-bit Windows from Linux with Debian's mingw-w64 toolchain
# (g++-mingw-w64-x86-64-posix): cmake -S . -B build-win --toolchain cmake/mingw-w64-x86_64.cmake
# The posix thread model is the one whose libstdc++ has std::thread and
# std::mutex; the program is linked statically, so drvn.exe needs no DLL
# beyond Windows' own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(drvn_mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${drvn_mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${drvn_mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${drvn_mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${drvn_mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run through Wine, for ctest and for GoogleTest's discovery.
find_program(DRVN_WINE NAMES wine wine64)
if(DRVN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DRVN_WINE})
endif()
