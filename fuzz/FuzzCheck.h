// What the fuzz targets share: a check that holds in every build (the
// replay runs in release builds, where assert is compiled out) and ends the
// run the way libFuzzer reports a finding.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzCheckFailed(const char* file, int line, const char* condition)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) FuzzCheckFailed(__FILE__, __LINE__, #condition);                                   \
    } while (false)
