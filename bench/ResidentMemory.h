#pragma once

// The resident memory of the benchmark's own process.

#include <cstdio>

#include <unistd.h>

namespace vormid::bench {

// The resident memory of this process now, in kB.
inline long residentKb()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace vormid::bench
