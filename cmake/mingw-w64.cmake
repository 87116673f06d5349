# Cross-builds for 64-bit Windows with Debian's mingw-w64 (POSIX threads). The C and C++
# runtimes are linked in, so no MinGW DLL has to travel with the programs; the libraries come
# from the cache that scripts/windows_deps.sh fills, and programs run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

if(DEFINED ENV{DROVAK_WINDOWS_CACHE})
  set(DROVAK_WINDOWS_CACHE $ENV{DROVAK_WINDOWS_CACHE})
else()
  set(DROVAK_WINDOWS_CACHE $ENV{HOME}/.cache/drovak-windows)
endif()
# Each library has its own prefix there, named by the version built; root/ points at the ones in use.
file(GLOB _drovak_roots LIST_DIRECTORIES true ${DROVAK_WINDOWS_CACHE}/root/*)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${_drovak_roots})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only at the cache's .pc files, never at the machine's own.
set(_drovak_pkgconfig "")
foreach(_root ${_drovak_roots})
  list(APPEND _drovak_pkgconfig ${_root}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" _drovak_pkgconfig "${_drovak_pkgconfig}")
set(ENV{PKG_CONFIG_LIBDIR} "${_drovak_pkgconfig}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# ctest and GoogleTest's discovery run the programs through wine, in a prefix of this build's own.
get_filename_component(_drovak_top ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR env DROVAK_WINEPREFIX=${CMAKE_BINARY_DIR}/wine ${_drovak_top}/scripts/wine_run.sh)
