lanthorn_bench(bench_receipts SOURCES receipts.cpp ${PROJECT_SOURCE_DIR}/tests/codexdb/writable_database.cpp
  LIBS lanthorn_codexdb)
