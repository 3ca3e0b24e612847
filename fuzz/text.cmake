lanthorn_fuzzer(fuzz_posix_zone SOURCES posix_zone.cpp LIBS lanthorn_text)
lanthorn_fuzzer(fuzz_log_lines SOURCES log_lines.cpp LIBS lanthorn_text)
