// Whether a layout pass costs the same per child in a large layout as in a small one. For the vertical
// and the horizontal layout, each round does equal work on both sides: 100 passes over a layout of 1,000
// children against one pass over a layout of 100,000, so each side places 100,000 children. The small
// layout, whose children stay in the processor's caches, is the floor. Every fourth child stretches;
// the others have fixed sizes, paddings or limits, so both passes of the layout do their full work.
//
// Each comparison runs twice: with the children in the order they were allocated, which lets the
// processor guess the next address, and in a shuffled order, as in a tree whose children were inserted,
// removed and moved over time, where every child lies somewhere else in memory. The goal is the
// allocated order's; the shuffled order is reported beside it without one.
#include "BenchSupport.h"

#include "control/ControlUI.h"
#include "control/HorizontalLayoutUI.h"
#include "control/VerticalLayoutUI.h"
#include "manager/PaintManagerUI.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using SkinUI::BoxAxis;
using SkinUI::CBoxLayoutUI;
using SkinUI::CControlUI;
using SkinUI::CPaintManagerUI;

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 100000;
constexpr int kRounds = 9;
constexpr double kGoal = 1.2;

// A child whose rules along the axis depend on its index.
CControlUI* MakeChild(int i, BoxAxis axis)
{
    auto* pControl = new CControlUI;
    const bool bVertical = axis == BoxAxis::Vertical;
    const auto setAlong = [&](void (CControlUI::*pVertical)(int), void (CControlUI::*pHorizontal)(int), int value) {
        (pControl->*(bVertical ? pVertical : pHorizontal))(value);
    };
    switch (i % 4) {
        case 0:
            setAlong(&CControlUI::SetFixedHeight, &CControlUI::SetFixedWidth, 20);
            break;
        case 1:
            setAlong(&CControlUI::SetFixedHeight, &CControlUI::SetFixedWidth, 12);
            pControl->SetPadding(RECT{2, 1, 2, 1});
            break;
        case 2:
            setAlong(&CControlUI::SetMinHeight, &CControlUI::SetMinWidth, 4);
            setAlong(&CControlUI::SetMaxHeight, &CControlUI::SetMaxWidth, 30);
            break;
        default:
            setAlong(&CControlUI::SetFixedWidth, &CControlUI::SetFixedHeight, 100);
            setAlong(&CControlUI::SetFixedHeightPercent, &CControlUI::SetFixedWidthPercent, 1);
            break;
    }
    return pControl;
}

// A layout of nChildren attached to a paint manager, as in a window, laid out once.
class CLayoutUnderTest {
public:
    CLayoutUnderTest(BoxAxis axis, int nChildren, bool bShuffled) : m_manager(std::make_unique<CPaintManagerUI>())
    {
        CBoxLayoutUI* pLayout = axis == BoxAxis::Vertical ? static_cast<CBoxLayoutUI*>(new SkinUI::CVerticalLayoutUI)
                                                          : new SkinUI::CHorizontalLayoutUI;
        pLayout->SetChildPadding(1);
        m_manager->AttachDialog(pLayout);
        std::vector<CControlUI*> children;
        for (int i = 0; i < nChildren; ++i) {
            children.push_back(MakeChild(i, axis));
        }
        if (bShuffled) std::shuffle(children.begin(), children.end(), std::mt19937(nChildren));
        for (CControlUI* pChild : children) {
            pLayout->Add(pChild);
        }
        m_pLayout = pLayout;
        Pass(0);
    }

    // One pass; the size alternates so that every pass really moves the children.
    void Pass(int n) { m_pLayout->SetPos(RECT{0, 0, 800 + n % 2, 600 + n % 2}, false); }

private:
    std::unique_ptr<CPaintManagerUI> m_manager;  // owns the layout
    CBoxLayoutUI* m_pLayout = nullptr;
};

// Nanoseconds per child of nPasses passes over the layout.
double TimePerChild(CLayoutUnderTest& layout, int nPasses, int nChildren)
{
    LARGE_INTEGER start = {};
    LARGE_INTEGER end = {};
    ::QueryPerformanceCounter(&start);
    for (int n = 1; n <= nPasses; ++n) {
        layout.Pass(n);
    }
    ::QueryPerformanceCounter(&end);
    return BenchSupport::Microseconds(start, end) * 1000.0 / (static_cast<double>(nPasses) * nChildren);
}

// Prints both sides over the rounds and the ratio of their medians.
void Compare(BoxAxis axis, bool bShuffled)
{
    const char* pName = axis == BoxAxis::Vertical ? "vertical" : "horizontal";
    const char* pOrder = bShuffled ? "shuffled" : "allocated";
    CLayoutUnderTest small(axis, kSmall, bShuffled);
    CLayoutUnderTest large(axis, kLarge, bShuffled);
    std::vector<double> smallTimes;
    std::vector<double> largeTimes;
    for (int round = 0; round < kRounds; ++round) {
        smallTimes.push_back(TimePerChild(small, kLarge / kSmall, kSmall));
        largeTimes.push_back(TimePerChild(large, 1, kLarge));
    }
    const BenchSupport::TStats s = BenchSupport::Stats(smallTimes);
    const BenchSupport::TStats l = BenchSupport::Stats(largeTimes);
    const double dRatio = l.dMedian / s.dMedian;
    std::printf("%-10s %-9s %9d %10.1f %10.1f %10.1f\n", pName, pOrder, kSmall, s.dMedian, s.dMin, s.dMax);
    std::printf("%-10s %-9s %9d %10.1f %10.1f %10.1f\n", pName, pOrder, kLarge, l.dMedian, l.dMin, l.dMax);
    if (bShuffled) {
        std::printf("%-10s %-9s ratio %.2f (no goal)\n\n", pName, pOrder, dRatio);
    } else {
        std::printf("%-10s %-9s ratio %.2f (goal <= %.1f: %s)\n\n", pName, pOrder, dRatio, kGoal,
                    dRatio <= kGoal ? "met" : "missed");
    }
    char szWhat[128];
    std::snprintf(szWhat, sizeof(szWhat), "%s layout pass (%s), cost per child at %d vs %d children", pName, pOrder,
                  kLarge, kSmall);
    BenchSupport::PrintFigure(szWhat, l, s, "ns", false, bShuffled ? nullptr : "<=", kGoal);
}

}  // namespace

int main()
{
    std::printf("layout pass, ns per child over %d rounds of %d placements per side\n", kRounds, kLarge);
    std::printf("%-10s %-9s %9s %10s %10s %10s\n", "layout", "order", "children", "median", "min", "max");
    for (const bool bShuffled : {false, true}) {
        Compare(BoxAxis::Vertical, bShuffled);
        Compare(BoxAxis::Horizontal, bShuffled);
    }
    return 0;
}
