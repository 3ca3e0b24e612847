# What the user's systemd units and crontab add to a scan, against a real user manager started
# as the tests start theirs.
lanthorn_bench(bench_linux_sources SOURCES linux_sources.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/user_manager.cpp LIBS lanthorn_discovery)
