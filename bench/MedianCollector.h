#pragma once

// Keeps the median real and CPU time of each benchmark, per iteration, in milliseconds, while
// the console shows the runs as usual.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MedianCollector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            m_real[run.run_name.function_name] = run.GetAdjustedRealTime();
            m_cpu[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // 0 for a benchmark that did not run.
    double real(const std::string& name) const { return find(m_real, name); }
    double cpu(const std::string& name) const { return find(m_cpu, name); }

private:
    static double find(const std::map<std::string, double>& times, const std::string& name)
    {
        const auto found = times.find(name);
        return found == times.end() ? 0 : found->second;
    }
    std::map<std::string, double> m_real;
    std::map<std::string, double> m_cpu;
};
