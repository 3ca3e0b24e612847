# The readers live in the library, so it needs the coverage instrumentation too.
target_compile_options(lanthorn_discovery PRIVATE -fsanitize=fuzzer-no-link)
lanthorn_fuzzer(fuzz_automation_toml SOURCES automation_toml.cpp LIBS lanthorn_discovery)
lanthorn_fuzzer(fuzz_codex_rule SOURCES codex_rule.cpp LIBS lanthorn_discovery)
lanthorn_fuzzer(fuzz_agent_definition SOURCES agent_definition.cpp LIBS lanthorn_discovery)
lanthorn_fuzzer(fuzz_displayable SOURCES displayable.cpp LIBS lanthorn_discovery)
lanthorn_fuzzer(fuzz_xml_plist SOURCES xml_plist.cpp LIBS lanthorn_discovery)
lanthorn_fuzzer(fuzz_binary_plist SOURCES binary_plist.cpp LIBS lanthorn_discovery)
# The comparison of two readings is the tests' own.
target_include_directories(fuzz_binary_plist PRIVATE ${PROJECT_SOURCE_DIR}/tests)
lanthorn_fuzzer(fuzz_crontab SOURCES crontab.cpp LIBS lanthorn_discovery)
lanthorn_fuzzer(fuzz_unit_file SOURCES unit_file.cpp LIBS lanthorn_discovery)
lanthorn_fuzzer(fuzz_journal_lines SOURCES journal_lines.cpp LIBS lanthorn_discovery)
