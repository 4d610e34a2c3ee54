// Timing, order statistics and the one output format of the benchmarks:
//   name: value unit
//   name: value unit (reference NAME: value unit, ratio R)
#pragma once
#include <windows.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// Seconds on the performance counter (under Wine the monotonic clock, in 100 ns units).
inline double Now()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / frequency;
}

// Nearest-rank percentile: the smallest sample with at least p percent of all at or below it.
inline double Percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(samples.size())));
    rank = std::clamp<size_t>(rank, 1, samples.size());
    return samples[rank - 1];
}

inline double Median(std::vector<double> samples)
{
    return Percentile(std::move(samples), 50.0);
}

inline std::string Format(double value)
{
    char text[32];
    const double magnitude = std::fabs(value);
    const bool whole = value == std::floor(value);
    snprintf(text, sizeof text,
             magnitude >= 100.0 || whole ? "%.0f" : magnitude >= 10.0 ? "%.1f" : magnitude >= 1.0 ? "%.2f" : "%.3f",
             value);
    return text;
}

inline void Figure(const std::string& name, double value, const std::string& unit)
{
    printf("%s: %s %s\n", name.c_str(), Format(value).c_str(), unit.c_str());
    fflush(stdout);
}

inline void Figure(const std::string& name, double value, const std::string& unit, const std::string& referenceName,
                   double reference)
{
    printf("%s: %s %s (reference %s: %s %s, ratio %s)\n", name.c_str(), Format(value).c_str(), unit.c_str(),
           referenceName.c_str(), Format(reference).c_str(), unit.c_str(),
           reference != 0.0 ? Format(value / reference).c_str() : "n/a");
    fflush(stdout);
}

// A remark that belongs to the figures (what was measured, what Wine does not answer).
inline void Note(const std::string& text)
{
    printf("# %s\n", text.c_str());
    fflush(stdout);
}

} // namespace bench
