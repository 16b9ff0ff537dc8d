// Times the layout pass of a vertical layout of 1,000, 10,000 and 100,000 children attached to a paint
// manager, to show that its cost grows linearly. Every fourth child stretches; the others have fixed
// heights, paddings or limits, so both passes do their full work.
#include "control/ControlUI.h"
#include "control/VerticalLayoutUI.h"
#include "manager/PaintManagerUI.h"

#include <algorithm>
#include <cstdio>
#include <vector>

using SkinUI::CControlUI;
using SkinUI::CPaintManagerUI;
using SkinUI::CVerticalLayoutUI;

namespace {

double Milliseconds(const LARGE_INTEGER& start, const LARGE_INTEGER& end, const LARGE_INTEGER& frequency)
{
    return static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

CControlUI* MakeChild(int i)
{
    auto* pControl = new CControlUI;
    switch (i % 4) {
        case 0:
            pControl->SetFixedHeight(20);
            break;
        case 1:
            pControl->SetFixedHeight(12);
            pControl->SetPadding(RECT{2, 1, 2, 1});
            break;
        case 2:
            pControl->SetMinHeight(4);
            pControl->SetMaxHeight(30);
            break;
        default:
            pControl->SetFixedWidth(100);
            pControl->SetFixedHeightPercent(1);
            break;
    }
    return pControl;
}

// Median time of one SetPos of the layout, over a few runs.
double TimeLayout(int nChildren)
{
    CPaintManagerUI manager;
    auto* pLayout = new CVerticalLayoutUI;
    pLayout->SetChildPadding(1);
    manager.AttachDialog(pLayout);
    for (int i = 0; i < nChildren; ++i) {
        pLayout->Add(MakeChild(i));
    }

    LARGE_INTEGER frequency = {};
    ::QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        // Alternate the height so that every run really moves the children.
        const RECT rc = {0, 0, 800, 600 + run % 2};
        LARGE_INTEGER start = {};
        LARGE_INTEGER end = {};
        ::QueryPerformanceCounter(&start);
        pLayout->SetPos(rc, false);
        ::QueryPerformanceCounter(&end);
        times.push_back(Milliseconds(start, end, frequency));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main()
{
    std::printf("vertical layout pass (median of 7 runs)\n");
    std::printf("%10s %12s %14s\n", "children", "ms", "ns per child");
    for (const int n : {1000, 10000, 100000}) {
        const double ms = TimeLayout(n);
        std::printf("%10d %12.3f %14.1f\n", n, ms, ms * 1.0e6 / n);
    }
    return 0;
}
