# The reading lives in the library, so it needs the coverage instrumentation too.
target_compile_options(lanthorn_codexdb PRIVATE -fsanitize=fuzzer-no-link)
lanthorn_fuzzer(fuzz_codex_database SOURCES codex_database.cpp LIBS lanthorn_codexdb)
