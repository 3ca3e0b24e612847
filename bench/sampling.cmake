lanthorn_bench(bench_sampling SOURCES sampling.cpp LIBS lanthorn_sampling)
