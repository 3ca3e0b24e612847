#pragma once
#include <cstdio>
#include <ctime>
inline void TRACE(const char* what) {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::fprintf(stderr, "T %s %lld\n", what, (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
}
