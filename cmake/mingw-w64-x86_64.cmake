# Cross-builds Windows x64 programs with Debian's MinGW-w64 (the posix-threads compilers).
#
# MORVANE_WIN_DEPS (a cache variable, or the environment variable of the same name) is the
# prefix that tools/scripts/windows_deps.sh filled with the cross-built libraries; pkg-config
# reads only its .pc files, and every library is linked statically so that each program is one
# .exe that needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT MORVANE_WIN_DEPS AND DEFINED ENV{MORVANE_WIN_DEPS})
  set(MORVANE_WIN_DEPS "$ENV{MORVANE_WIN_DEPS}" CACHE PATH "cross-built Windows libraries")
endif()
# The toolchain file is read again for every try_compile project; pass the prefix on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MORVANE_WIN_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${MORVANE_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(MORVANE_WIN_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${MORVANE_WIN_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(PKG_CONFIG_ARGN --static)

# The C and C++ runtimes and winpthread go into each program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")


# -O2, as the Linux build: GCC 12 at -O3 warns falsely (-Wrestrict) inside std::string. Set in
# the cache, since the platform's defaults add -O3 to any *_INIT value.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for Release builds")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for Release builds")
