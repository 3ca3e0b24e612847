# The parsers live in the library, so it needs the coverage instrumentation too.
target_compile_options(lanthorn_sampling PRIVATE -fsanitize=fuzzer-no-link)
lanthorn_fuzzer(fuzz_launchctl_listing SOURCES launchctl_listing.cpp LIBS lanthorn_sampling)
lanthorn_fuzzer(fuzz_ps_usage SOURCES ps_usage.cpp LIBS lanthorn_sampling)
