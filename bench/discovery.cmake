lanthorn_bench(bench_discovery SOURCES discovery.cpp LIBS lanthorn_discovery)
