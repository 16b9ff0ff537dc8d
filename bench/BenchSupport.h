// Shared pieces of the window benchmarks: a host window procedure that hands every message to one paint
// manager, a message pump, and median timing.
#pragma once

#include "manager/PaintManagerUI.h"

#include <algorithm>
#include <functional>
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

// The median of a set of figures with its smallest and largest value.
struct TSpread {
    double dMedian;
    double dMin;
    double dMax;
};

inline TSpread Spread(const std::vector<double>& values)
{
    const auto [itMin, itMax] = std::minmax_element(values.begin(), values.end());
    return TSpread{Median(values), *itMin, *itMax};
}

// Median time of one call, over many runs.
inline double TimeEach(int nRuns, const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < nRuns; ++i) {
        LARGE_INTEGER start = {};
        LARGE_INTEGER end = {};
        ::QueryPerformanceCounter(&start);
        run();
        ::QueryPerformanceCounter(&end);
        times.push_back(Microseconds(start, end));
    }
    return Median(times);
}

}  // namespace BenchSupport
