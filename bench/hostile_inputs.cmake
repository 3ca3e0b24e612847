lanthorn_bench(bench_hostile_inputs SOURCES hostile_inputs.cpp
  ${PROJECT_SOURCE_DIR}/tests/codexdb/writable_database.cpp
  LIBS lanthorn_discovery lanthorn_codexdb lanthorn_platform)
