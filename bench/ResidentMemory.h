#pragma once

// The resident memory of the benchmark's own process.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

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

// A figure of this process from /proc/self/status ("VmRSS", "VmHWM"), in kB.
inline long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0 && line.size() > std::strlen(key) && line[std::strlen(key)] == ':')
            return std::atol(line.c_str() + std::strlen(key) + 1);
    }
    return 0;
}

// Starts the peak resident size ("VmHWM") again from what the process holds now.
inline void restartPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace vormid::bench
