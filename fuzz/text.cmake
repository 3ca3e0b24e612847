lanthorn_fuzzer(fuzz_posix_zone SOURCES posix_zone.cpp LIBS lanthorn_text)
