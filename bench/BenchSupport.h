// Shared pieces of the benchmarks: a host window procedure that hands every message to one paint
// manager, a message pump, timing, and the figure lines scripts/bench.sh collects.
#pragma once

#include "manager/PaintManagerUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace BenchSupport {

// The manager the host window's messages go to; null sends them to DefWindowProcW.
inline SkinUI::CPaintManagerUI* g_pManager = nullptr;

inline LRESULT CALLBACK HostProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT lRes = 0;
    if (g_pManager != nullptr && g_pManager->MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// Dispatches every message waiting on this thread.
inline void Pump()
{
    MSG msg = {};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::DispatchMessageW(&msg);
    }
}

inline double Microseconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end)
{
    LARGE_INTEGER frequency = {};
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median, minimum and maximum of a series of measurements.
struct TStats {
    double dMedian = 0;
    double dMin = 0;
    double dMax = 0;
};

inline TStats Stats(std::vector<double> values)
{
    if (values.empty()) return TStats{};
    std::sort(values.begin(), values.end());
    return TStats{values[values.size() / 2], values.front(), values.back()};
}

// "12.3 unit (10.1 ... 15.0)": the median, then the minimum and the maximum.
inline std::string Describe(const TStats& stats, const char* pszUnit)
{
    // Whole numbers from 100 up, one decimal below.
    const auto number = [](double dValue) {
        char szNumber[32];
        std::snprintf(szNumber, sizeof(szNumber), std::abs(dValue) >= 100 ? "%.0f" : "%.1f", dValue);
        return std::string(szNumber);
    };
    return number(stats.dMedian) + " " + pszUnit + " (" + number(stats.dMin) + " ... " + number(stats.dMax) + ")";
}

// One figure for docs/benchmarks.md, a line scripts/bench.sh picks up:
//   figure|<what>|<measurement>|<baseline>|<ratio>|<goal>|<met or the distance>
// The ratio is measurement / baseline of the medians unless bInverse asks for baseline / measurement;
// pszGoalOp is "<=" or ">=", or null for a figure without a goal.
inline void PrintFigure(const char* pszWhat, const TStats& measured, const TStats& baseline, const char* pszUnit,
                        bool bInverse, const char* pszGoalOp, double dGoal)
{
    const double dRatio = bInverse ? (measured.dMedian > 0 ? baseline.dMedian / measured.dMedian : 0)
                                   : (baseline.dMedian > 0 ? measured.dMedian / baseline.dMedian : 0);
    char szGoal[32] = "none";
    char szVerdict[64] = "-";
    if (pszGoalOp != nullptr) {
        const bool bAtMost = pszGoalOp[0] == '<';
        std::snprintf(szGoal, sizeof(szGoal), "%s %g", pszGoalOp, dGoal);
        if (bAtMost ? dRatio <= dGoal : dRatio >= dGoal) {
            std::snprintf(szVerdict, sizeof(szVerdict), "met");
        } else {
            std::snprintf(szVerdict, sizeof(szVerdict), "not met, %.2f %s", std::abs(dRatio - dGoal),
                          bAtMost ? "above" : "below");
        }
    }
    std::printf("figure|%s|%s|%s|%.3f|%s|%s\n", pszWhat, Describe(measured, pszUnit).c_str(),
                Describe(baseline, pszUnit).c_str(), dRatio, szGoal, szVerdict);
}

// A figure whose ratio is the median of paired rounds' own ratios, shown with their minimum and maximum;
// the verdict is the median's.
inline void PrintRatioFigure(const char* pszWhat, const TStats& measured, const TStats& baseline, const char* pszUnit,
                             const TStats& ratios, const char* pszGoalOp, double dGoal)
{
    const bool bAtMost = pszGoalOp[0] == '<';
    char szVerdict[64] = "met";
    if (bAtMost ? ratios.dMedian > dGoal : ratios.dMedian < dGoal) {
        std::snprintf(szVerdict, sizeof(szVerdict), "not met, %.2f %s", std::abs(ratios.dMedian - dGoal),
                      bAtMost ? "above" : "below");
    }
    std::printf("figure|%s|%s|%s|%.3f (%.3f ... %.3f)|%s %g|%s\n", pszWhat, Describe(measured, pszUnit).c_str(),
                Describe(baseline, pszUnit).c_str(), ratios.dMedian, ratios.dMin, ratios.dMax, pszGoalOp, dGoal,
                szVerdict);
}

// A figure whose goal is a difference: measurement - baseline of the medians at most dLimit.
inline void PrintDifference(const char* pszWhat, const TStats& measured, const TStats& baseline, const char* pszUnit,
                            double dLimit)
{
    const double dDifference = measured.dMedian - baseline.dMedian;
    char szVerdict[64];
    if (dDifference <= dLimit) {
        std::snprintf(szVerdict, sizeof(szVerdict), "met");
    } else {
        std::snprintf(szVerdict, sizeof(szVerdict), "not met, %.3g %s over", dDifference - dLimit, pszUnit);
    }
    std::printf("figure|%s|%s|%s|%+.3g %s|<= +%g %s|%s\n", pszWhat, Describe(measured, pszUnit).c_str(),
                Describe(baseline, pszUnit).c_str(), dDifference, pszUnit, dLimit, pszUnit, szVerdict);
}

// The microseconds one call takes.
inline double TimeOnce(const std::function<void()>& run)
{
    LARGE_INTEGER start = {};
    LARGE_INTEGER end = {};
    ::QueryPerformanceCounter(&start);
    run();
    ::QueryPerformanceCounter(&end);
    return Microseconds(start, end);
}

// Times one call nRuns times; the microseconds of every run.
inline std::vector<double> TimeRuns(int nRuns, const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < nRuns; ++i)
        times.push_back(TimeOnce(run));
    return times;
}

// Median time of one call, over many runs.
inline double TimeEach(int nRuns, const std::function<void()>& run)
{
    return Median(TimeRuns(nRuns, run));
}

}  // namespace BenchSupport
