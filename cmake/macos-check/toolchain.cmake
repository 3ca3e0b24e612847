# Configures the project for arm64 macOS against an SDK folder on a machine that has no Mac
# toolchain, so that every source can be compiled for syntax only (./dev.sh test, stage apple).
# LANTHORN_MACOS_SDK names the SDK; LANTHORN_MACOS_PREFIX is a folder standing in for the
# Homebrew prefix (the headers of ICU and libplist, stand-in libraries that are never linked).
if(DEFINED ENV{LANTHORN_MACOS_SDK})
  set(LANTHORN_MACOS_SDK "$ENV{LANTHORN_MACOS_SDK}" CACHE PATH "macOS SDK folder")
endif()
if(DEFINED ENV{LANTHORN_MACOS_PREFIX})
  set(LANTHORN_MACOS_PREFIX "$ENV{LANTHORN_MACOS_PREFIX}" CACHE PATH "Stand-in for the Homebrew prefix")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LANTHORN_MACOS_SDK LANTHORN_MACOS_PREFIX
     LANTHORN_MACOS_CLANG)
if(NOT LANTHORN_MACOS_CLANG)
  set(LANTHORN_MACOS_CLANG clang-19)
endif()

set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(CMAKE_OSX_ARCHITECTURES arm64)
set(CMAKE_OSX_SYSROOT "${LANTHORN_MACOS_SDK}")
string(REPLACE "clang" "clang++" _lanthorn_clangxx "${LANTHORN_MACOS_CLANG}")
find_program(_lanthorn_cc ${LANTHORN_MACOS_CLANG} REQUIRED NO_CACHE)
find_program(_lanthorn_cxx ${_lanthorn_clangxx} REQUIRED NO_CACHE)
set(CMAKE_C_COMPILER ${_lanthorn_cc})
set(CMAKE_CXX_COMPILER ${_lanthorn_cxx})
set(CMAKE_OBJCXX_COMPILER ${_lanthorn_cxx})
foreach(_lang C CXX OBJCXX)
  set(CMAKE_${_lang}_COMPILER_TARGET arm64-apple-macos13.3)
endforeach()

# Checks compile but never link: there is no Mach-O linker here. The GNU archiver only bundles
# the objects; install_name_tool is never reached.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
find_program(_lanthorn_ar ar REQUIRED NO_CACHE)
set(CMAKE_AR ${_lanthorn_ar})
set(CMAKE_RANLIB true)
set(CMAKE_INSTALL_NAME_TOOL true)

# Headers and libraries come from the SDK and the stand-in prefix only, never from this
# machine's /usr/include; Qt's CMake packages are the host's (Debian's Qt 6.4 headers).
set(CMAKE_FIND_ROOT_PATH "${LANTHORN_MACOS_PREFIX}" "${LANTHORN_MACOS_SDK}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# What Homebrew's include folder gives a Mac build (Google Benchmark names no folder of its own).
foreach(_lang C CXX OBJCXX)
  set(CMAKE_${_lang}_STANDARD_INCLUDE_DIRECTORIES "${LANTHORN_MACOS_PREFIX}/include")
endforeach()
