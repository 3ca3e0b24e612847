# The whole scan against its floor and a peer, and the window's start against a bare window.
add_library(lanthorn_bench_home STATIC home_generator.cpp home_generator.h)
target_link_libraries(lanthorn_bench_home PUBLIC lanthorn_model PkgConfig::PLIST SQLite::SQLite3)
target_include_directories(lanthorn_bench_home PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
lanthorn_strict(lanthorn_bench_home)

lanthorn_bench(bench_full_scan SOURCES full_scan.cpp floor.cpp LIBS lanthorn_bench_home)

# The programs of the whole-process comparison (bench/compare.sh).
add_executable(lanthorn-floor floor.cpp)
target_compile_definitions(lanthorn-floor PRIVATE LANTHORN_FLOOR_PROGRAM)
lanthorn_strict(lanthorn-floor)
add_executable(lanthorn-bench-tool fake_tool.cpp)
lanthorn_strict(lanthorn-bench-tool)
add_executable(lanthorn-bench-home bench_home.cpp)
target_link_libraries(lanthorn-bench-home PRIVATE lanthorn_bench_home)
lanthorn_strict(lanthorn-bench-home)
add_dependencies(lanthorn-bench-home lanthorn-bench-tool lanthorn-floor lanthorn-scan)

if(LANTHORN_UI)
  add_library(lanthorn_bench_window STATIC window_setup.cpp window_setup.h floor_window.cpp
              floor_window.h)
  target_link_libraries(lanthorn_bench_window PUBLIC lanthorn_ui lanthorn_uiplugin)
  target_include_directories(lanthorn_bench_window PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  lanthorn_strict(lanthorn_bench_window)
  lanthorn_bench(bench_window_start SOURCES window_start.cpp LIBS lanthorn_bench_window)
  # Five minutes of 30-second refreshes by default: run it only when asked.
  lanthorn_bench(bench_idle_cpu SOURCES idle_cpu.cpp LIBS lanthorn_bench_window lanthorn_bench_home)
endif()

# Hostile homes and children, run by hand (see bench/README.md).
add_executable(lanthorn-robustness robustness.cpp)
target_link_libraries(lanthorn-robustness PRIVATE lanthorn_bench_home)
lanthorn_strict(lanthorn-robustness)
