# Project-wide switches and helpers: strict warnings per target, sanitizers,
# one static library per src/ folder, one QtTest executable per test file.
option(LANTHORN_WERROR "Treat warnings as errors" OFF)
option(LANTHORN_TESTS "Build the tests" ON)
option(LANTHORN_BENCH "Build the benchmarks" OFF)
option(LANTHORN_FUZZ "Build the libFuzzer targets (clang, needs a sanitizer)" OFF)
option(LANTHORN_UI "Build the Qt Quick application" ON)
set(LANTHORN_SANITIZE "" CACHE STRING "Sanitizers: empty, address;undefined, or thread")

# Autogen reruns moc when a source changes, not when moc's options or the definitions it sees
# do, and LANTHORN_UI changes both (the model's meta-types for the views, D-Bus in platform).
# When the switch changes in a build folder every autogen stamp goes, so every moc runs again.
set(_lanthorn_ui_seen ${CMAKE_BINARY_DIR}/CMakeFiles/lanthorn_ui_switch.txt)
if(LANTHORN_UI)
  set(_lanthorn_ui_now ON)
else()
  set(_lanthorn_ui_now OFF)
endif()
set(_lanthorn_ui_before "")
if(EXISTS ${_lanthorn_ui_seen})
  file(READ ${_lanthorn_ui_seen} _lanthorn_ui_before)
endif()
if(NOT _lanthorn_ui_before STREQUAL _lanthorn_ui_now)
  file(GLOB_RECURSE _lanthorn_stamps ${CMAKE_BINARY_DIR}/timestamp)
  list(FILTER _lanthorn_stamps INCLUDE REGEX "_autogen/timestamp$")
  if(_lanthorn_stamps)
    file(REMOVE ${_lanthorn_stamps})
  endif()
  file(WRITE ${_lanthorn_ui_seen} ${_lanthorn_ui_now})
endif()

# A compiler named for a build folder made with another one makes CMake empty the cache and
# configure again once this pass ends: the compiler check waits for that pass.
set(_lanthorn_compiler_changes FALSE)
if(DEFINED CACHE{CMAKE_CXX_COMPILER} AND NOT "$CACHE{CMAKE_CXX_COMPILER}" STREQUAL CMAKE_CXX_COMPILER)
  find_program(_lanthorn_named "$CACHE{CMAKE_CXX_COMPILER}" NO_CACHE)
  if(_lanthorn_named)
    file(REAL_PATH "${_lanthorn_named}" _lanthorn_named)
    file(REAL_PATH "${CMAKE_CXX_COMPILER}" _lanthorn_in_use)
    if(NOT _lanthorn_named STREQUAL _lanthorn_in_use)
      set(_lanthorn_compiler_changes TRUE)
    endif()
  endif()
endif()

if(LANTHORN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT _lanthorn_compiler_changes)
    message(FATAL_ERROR "LANTHORN_FUZZ needs clang")
  endif()
  if(LANTHORN_SANITIZE STREQUAL "")
    message(FATAL_ERROR "LANTHORN_FUZZ needs LANTHORN_SANITIZE (for example address;undefined)")
  endif()
endif()

# Homebrew's LLVM compiles against its own libc++ headers but links the system libc++, which
# lacks newer symbols (std::__1::__hash_memory): link and run against its own library instead.
if(APPLE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  get_filename_component(_lanthorn_llvm_bin "${CMAKE_CXX_COMPILER}" DIRECTORY)
  get_filename_component(_lanthorn_libcxx "${_lanthorn_llvm_bin}/../lib/c++" ABSOLUTE)
  if(EXISTS "${_lanthorn_libcxx}/libc++.dylib")
    add_link_options("-L${_lanthorn_libcxx}" "-Wl,-rpath,${_lanthorn_libcxx}")
  endif()
endif()

if(NOT LANTHORN_SANITIZE STREQUAL "")
  string(REPLACE ";" "," _lanthorn_san "${LANTHORN_SANITIZE}")
  add_compile_options(-fsanitize=${_lanthorn_san} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${_lanthorn_san})
endif()

# The parsers live in the libraries: give every target the fuzzer's coverage instrumentation,
# not only the fuzz entry points.
if(LANTHORN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

set(LANTHORN_WARNINGS
  -Wall -Wextra -Wpedantic -Wundef -Wold-style-cast -Wnon-virtual-dtor
  -Woverloaded-virtual -Wformat=2)

# Tests keep every warning but may write plain string literals for Qt strings (TEST_CODE).
function(lanthorn_strict target)
  cmake_parse_arguments(ARG "TEST_CODE" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${LANTHORN_WARNINGS})
  if(LANTHORN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS QT_NO_FOREACH QT_USE_QSTRINGBUILDER)
  if(NOT ARG_TEST_CODE)
    target_compile_definitions(${target} PRIVATE
      QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING)
  endif()
endfunction()

# Autogen reruns when a source it already knows changes, not when the folder gains a file:
# a new header with Q_OBJECT or Q_GADGET would go without moc until something else changed.
# When a target's list of files differs from its last configure, its autogen stamp goes.
function(lanthorn_autogen_follows target)
  set(_seen ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_files.txt)
  string(REPLACE ";" "\n" _now "${ARGN}")
  set(_before "")
  if(EXISTS ${_seen})
    file(READ ${_seen} _before)
  endif()
  if(NOT _before STREQUAL _now)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${_seen} "${_now}")
  endif()
endfunction()

# lanthorn_library(<folder> LIBS <deps...>): every .cpp of src/<folder> becomes
# the static library lanthorn_<folder>.
function(lanthorn_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB _cpp CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _cpp AND NOT ARG_SOURCES)
    # A folder without code yet: a header-only target keeps the dependency graph whole.
    add_library(lanthorn_${name} INTERFACE)
    target_include_directories(lanthorn_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(lanthorn_${name} INTERFACE ${ARG_LIBS})
    return()
  endif()
  add_library(lanthorn_${name} STATIC ${_sources} ${ARG_SOURCES})
  target_include_directories(lanthorn_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(lanthorn_${name} PUBLIC ${ARG_LIBS})
  set_target_properties(lanthorn_${name} PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
  lanthorn_autogen_follows(lanthorn_${name} ${_sources} ${ARG_SOURCES})
  lanthorn_strict(lanthorn_${name})
endfunction()

# lanthorn_test(<name> SOURCES <files> LIBS <deps> [LAUNCHER <command...>]): one QtTest
# executable run by CTest under the offscreen platform with a fixed locale; LAUNCHER runs it
# inside another program (a private session bus, say).
function(lanthorn_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;LAUNCHER" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test lanthorn_test_support ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  lanthorn_strict(${name} TEST_CODE)
  add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANTHORN_SHARED=${LANTHORN_SHARED_DIR};LANTHORN_TEST_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
endfunction()

# Runs the test executable of an existing test once more with extra environment entries.
function(lanthorn_test_rerun name base)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  add_test(NAME ${name} COMMAND ${base})
  get_test_property(${base} ENVIRONMENT _env)
  get_test_property(${base} TIMEOUT _timeout)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${_timeout} ENVIRONMENT "${_env};${ARG_ENVIRONMENT}")
endfunction()

function(lanthorn_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  lanthorn_strict(${name})
endfunction()
