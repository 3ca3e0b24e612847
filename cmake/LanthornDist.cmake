# What an installed Lanthorn is called and when this version was released. The version itself
# is project(VERSION) alone; everything below derives from it or names the application.
set(LANTHORN_APP_ID org.lanthorn.Lanthorn)
set(LANTHORN_DISPLAY_NAME "晓灯簿")
set(LANTHORN_RELEASE_DATE 2026-12-24)
set(LANTHORN_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
set(LANTHORN_DIST_BINARY_DIR ${PROJECT_BINARY_DIR}/dist)

# The oldest macOS the program runs on: the build's deployment target, or the floor of the Qt
# in use where that is higher (a program built for older systems still needs its Qt), or that
# of the Qt library actually linked where that is higher still.
function(lanthorn_macos_floor out)
  if(Qt6_VERSION VERSION_GREATER_EQUAL 6.12)
    set(_floor 14.4)
  elseif(Qt6_VERSION VERSION_GREATER_EQUAL 6.10)
    set(_floor 13.0)
  elseif(Qt6_VERSION VERSION_GREATER_EQUAL 6.8)
    set(_floor 12.0)
  elseif(Qt6_VERSION VERSION_GREATER_EQUAL 6.5)
    set(_floor 11.0)
  else()
    set(_floor 10.14)
  endif()
  if(CMAKE_OSX_DEPLOYMENT_TARGET VERSION_GREATER _floor)
    set(_floor ${CMAKE_OSX_DEPLOYMENT_TARGET})
  endif()
  # Qt's own floor is not the build's: Homebrew's bottles are built for macOS 14 and later, and
  # a bundle cannot start below the floor its Qt library was linked for (LC_BUILD_VERSION).
  if(APPLE AND NOT CMAKE_CROSSCOMPILING AND TARGET Qt6::Core)
    get_target_property(_core Qt6::Core LOCATION)
    find_program(LANTHORN_OTOOL otool)
    if(_core AND LANTHORN_OTOOL)
      execute_process(COMMAND ${LANTHORN_OTOOL} -l ${_core} OUTPUT_VARIABLE _loads ERROR_QUIET)
      if(_loads MATCHES "minos ([0-9]+\\.[0-9]+)")
        if(CMAKE_MATCH_1 VERSION_GREATER _floor)
          set(_floor ${CMAKE_MATCH_1})
        endif()
      endif()
    endif()
  endif()
  set(${out} ${_floor} PARENT_SCOPE)
endfunction()

# lanthorn_application(<target>): the window as an installed application: its id and version,
# and on macOS an application bundle. The Info.plist is
# written on every platform so that it can be checked where no Mac is at hand.
function(lanthorn_application target)
  lanthorn_macos_floor(LANTHORN_MACOS_MINIMUM)
  set(LANTHORN_BUNDLE_EXECUTABLE Lanthorn)
  set(LANTHORN_ICON_NAME ${LANTHORN_APP_ID})
  configure_file(${LANTHORN_DIST_DIR}/macos/Info.plist.in ${LANTHORN_DIST_BINARY_DIR}/Info.plist
                 @ONLY)
  target_compile_definitions(${target} PRIVATE LANTHORN_APP_ID="${LANTHORN_APP_ID}"
                                               LANTHORN_VERSION="${PROJECT_VERSION}")
  if(NOT APPLE)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    MACOSX_BUNDLE TRUE
    OUTPUT_NAME ${LANTHORN_BUNDLE_EXECUTABLE}
    MACOSX_BUNDLE_INFO_PLIST ${LANTHORN_DIST_BINARY_DIR}/Info.plist)

  # iconutil wants one folder of fixed names, each size also at twice the pixels.
  find_program(LANTHORN_ICONUTIL iconutil)
  find_program(LANTHORN_RSVG_CONVERT rsvg-convert)
  if(NOT LANTHORN_ICONUTIL OR NOT LANTHORN_RSVG_CONVERT)
    message(STATUS "iconutil or rsvg-convert missing: the bundle gets no icon")
    return()
  endif()
  set(_svg ${LANTHORN_DIST_DIR}/icons/${LANTHORN_APP_ID}.svg)
  set(_set ${LANTHORN_DIST_BINARY_DIR}/${LANTHORN_APP_ID}.iconset)
  set(_icns ${LANTHORN_DIST_BINARY_DIR}/${LANTHORN_APP_ID}.icns)
  set(_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${_set})
  foreach(_size 16 32 128 256 512)
    math(EXPR _double "${_size} * 2")
    list(APPEND _commands
      COMMAND ${LANTHORN_RSVG_CONVERT} -w ${_size} -h ${_size} -o ${_set}/icon_${_size}x${_size}.png ${_svg}
      COMMAND ${LANTHORN_RSVG_CONVERT} -w ${_double} -h ${_double} -o ${_set}/icon_${_size}x${_size}@2x.png ${_svg})
  endforeach()
  add_custom_command(OUTPUT ${_icns} ${_commands}
    COMMAND ${LANTHORN_ICONUTIL} -c icns -o ${_icns} ${_set}
    DEPENDS ${_svg} VERBATIM)
  target_sources(${target} PRIVATE ${_icns})
  set_source_files_properties(${_icns} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
endfunction()
