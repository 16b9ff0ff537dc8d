// The paint cycle on real windows: first layout and its notifications, incremental layout, painting only
// the invalidated area (normal and layered windows), the layered window's alpha, the off-screen surface
// across resizes, and the window-level settings.
#include "PaintTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using PaintTest::CHostWindow;
using PaintTest::CProbeContainer;
using PaintTest::CProbeControl;
using PaintTest::CRecorder;
using PaintTest::MakeFloat;
using SkinUI::CContainerUI;
using SkinUI::CControlUI;
using SkinUI::CPaintManagerUI;
using SkinUI::TNotifyUI;

namespace {

// Takes the top byte of a 0xAARRGGBB pixel, so 0x80FF0000 gives 0x80.
BYTE Alpha(DWORD c)
{
    return static_cast<BYTE>(c >> 24);
}

// The shift moves bits 16 to 23 down and the cast drops everything above them, so 0x80FF0000 gives
// 0xFF.
BYTE Red(DWORD c)
{
    return static_cast<BYTE>(c >> 16);
}

// Notes how often the root had been painted when "windowinit" arrived.
class CInitWatcher : public SkinUI::INotifyUI {
public:
    // Holds the address of the test's root pointer rather than the root itself, so once the test
    // attaches a new root the watcher reads that root's paint count.
    explicit CInitWatcher(const CProbeContainer* const* ppRoot) : m_ppRoot(ppRoot) {}
    void Notify(TNotifyUI& msg) override
    {
        // Records the root's paint count at the moment "windowinit" is handled; a zero means the
        // tree had not been painted yet.
        if (msg.sMsgType == SkinUI::NOTIFY_WINDOWINIT) paintsAtInit.push_back((*m_ppRoot)->nPaints);
    }
    std::vector<int> paintsAtInit;

private:
    const CProbeContainer* const* m_ppRoot;
};

TEST(PaintCycle, WindowInitPrecedesDrawingOncePerTreeAndWindowSizeFollowsThroughTheQueue)
{
    CHostWindow window;
    CProbeContainer* pRoot = new CProbeContainer;
    CInitWatcher watcher(&pRoot);
    CRecorder recorder;
    window.manager.AddNotifier(&watcher);
    window.manager.AddNotifier(&recorder);
    window.manager.AttachDialog(pRoot);
    window.Show();
    window.Paint();
    EXPECT_EQ(watcher.paintsAtInit, std::vector<int>{0});
    EXPECT_GE(pRoot->nPaints, 1);
    // Straight after the first paint no "windowsize" has arrived, because it waits in the message
    // queue.
    EXPECT_EQ(recorder.Count(SkinUI::NOTIFY_WINDOWSIZE), 0);
    // Dispatching the queue delivers the one queued "windowsize".
    CHostWindow::Pump();
    EXPECT_EQ(recorder.Count(SkinUI::NOTIFY_WINDOWSIZE), 1);

    // A repaint without layout sends neither.
    window.manager.Invalidate();
    window.Paint();
    CHostWindow::Pump();
    // Still only the first tree's "windowinit": invalidating and repainting runs no layout.
    EXPECT_EQ(recorder.Count(SkinUI::NOTIFY_WINDOWINIT), 1);
    EXPECT_EQ(recorder.Count(SkinUI::NOTIFY_WINDOWSIZE), 1);

    // A second tree gets its own "windowinit" before its first paint, so the list gains another
    // zero, and a second "windowsize" follows through the queue.
    pRoot = new CProbeContainer;
    window.manager.AttachDialog(pRoot);
    window.Paint();
    CHostWindow::Pump();
    EXPECT_EQ(watcher.paintsAtInit, (std::vector<int>{0, 0}));
    EXPECT_EQ(recorder.Count(SkinUI::NOTIFY_WINDOWSIZE), 2);
    // The window is declared first, so it is destroyed after the watcher and recorder; removing
    // them here keeps its final messages from reaching objects that are already gone.
    window.manager.RemoveNotifier(&watcher);
    window.manager.RemoveNotifier(&recorder);
}

TEST(PaintCycle, LayoutPlacesOnlyTheTopmostControlsThatAskedAndKeepsFloatingOnesInPlace)
{
    CHostWindow window;
    auto* pRoot = new CProbeContainer;
    auto* pBranchA = new CProbeContainer;
    auto* pLeafA = new CProbeControl;
    auto* pBranchC = new CProbeContainer;
    auto* pLeafC = new CProbeControl;
    window.manager.AttachDialog(pRoot);
    pRoot->Add(pBranchA);
    pBranchA->Add(pLeafA);
    pRoot->Add(pBranchC);
    pBranchC->Add(pLeafC);
    CProbeControl* pFloat = MakeFloat(pRoot, 30, 40, 20, 10);
    window.Show();
    window.Settle();
    const RECT rcFloat = pFloat->GetPos();
    ASSERT_EQ(rcFloat.left, 30);
    ASSERT_EQ(rcFloat.top, 40);

    // Counts are reset after settling, so only the placements made by the next paint are measured.
    pRoot->nPlacements = pBranchA->nPlacements = pBranchC->nPlacements = 0;
    pLeafA->nPlacements = pLeafC->nPlacements = pFloat->nPlacements = 0;
    // Branch A and its leaf ask, leaf C asks without its branch, and the floating control asks.
    pBranchA->NeedUpdate();
    pLeafA->NeedUpdate();
    pLeafC->NeedUpdate();
    pFloat->NeedUpdate();
    // The synchronous paint runs the pending layout.
    window.Paint();

    // The root did not ask, so it is not placed again.
    EXPECT_EQ(pRoot->nPlacements, 0);
    EXPECT_EQ(pBranchA->nPlacements, 1);
    EXPECT_EQ(pLeafA->nPlacements, 1);  // by its branch, not a second time by the walk
    EXPECT_EQ(pBranchC->nPlacements, 0);
    // Leaf C is placed directly, because its branch did not ask and so did not place it.
    EXPECT_EQ(pLeafC->nPlacements, 1);
    EXPECT_EQ(pFloat->nPlacements, 1);
    // The floating control is placed again, but at the same fixed rectangle (30, 40).
    EXPECT_TRUE(::EqualRect(&pFloat->GetPos(), &rcFloat));
    // Layout clears the update flag of every control that asked.
    for (CControlUI* p : std::initializer_list<CControlUI*>{pBranchA, pLeafA, pLeafC, pFloat}) {
        EXPECT_FALSE(p->IsUpdateNeeded());
    }
}

// The parameter is false for a normal window and true for a layered one.
class SmallInvalidation : public ::testing::TestWithParam<bool> {};

TEST_P(SmallInvalidation, RepaintsOnlyTheInvalidatedRectangle)
{
    CHostWindow window(120, 90);
    auto* pRoot = new CProbeContainer;
    pRoot->SetBkColor(0xFF202020);
    window.manager.AttachDialog(pRoot);
    // A 14 x 14 green control at (50, 40), covering x 50 to 63 and y 40 to 53.
    CProbeControl* pButton = MakeFloat(pRoot, 50, 40, 14, 14, 0xFF00FF00);
    window.manager.SetLayered(GetParam());
    window.Show();
    window.Settle();
    ASSERT_EQ(window.Pixel(56, 46), 0xFF00FF00u);
    ASSERT_EQ(window.Pixel(5, 5), 0xFF202020u);
    // WS_EX_LAYERED is set exactly when the parameter is true.
    EXPECT_EQ((::GetWindowLongPtrW(window.Handle(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0, GetParam());

    // Fills the surface with a marker value, so any pixel still holding it after the paint was not
    // repainted.
    window.FillOffscreen(0x12345678);
    const int nRootPaints = pRoot->nPaints;
    pButton->Invalidate();
    window.Paint();

    // The root is painted exactly once more, and its paint rectangle equals the button's
    // rectangle.
    EXPECT_EQ(pRoot->nPaints, nRootPaints + 1);
    EXPECT_TRUE(::EqualRect(&pRoot->lastPaint, &pButton->GetPos()));
    // The button's first pixel, last pixel and centre are repainted green.
    for (const POINT pt : {POINT{50, 40}, POINT{63, 53}, POINT{56, 46}}) {
        EXPECT_EQ(window.Pixel(pt.x, pt.y), 0xFF00FF00u) << pt.x << "," << pt.y;
    }
    // One pixel beyond each edge of the button, plus two opposite corners of the client area, keep
    // the marker.
    for (const POINT pt : {POINT{49, 46}, POINT{64, 46}, POINT{56, 39}, POINT{56, 54}, POINT{0, 0}, POINT{119, 89}}) {
        EXPECT_EQ(window.Pixel(pt.x, pt.y), 0x12345678u) << pt.x << "," << pt.y;
    }
}

// Runs the case twice, once with false and once with true.
INSTANTIATE_TEST_SUITE_P(NormalAndLayered, SmallInvalidation, ::testing::Bool());

TEST(PaintCycle, LayeredBufferHoldsPremultipliedAlphaAndLeavesUntouchedPixelsTransparent)
{
    CHostWindow window(160, 60);
    auto* pRoot = new CProbeContainer;
    window.manager.AttachDialog(pRoot);
    MakeFloat(pRoot, 10, 10, 30, 30, 0xFF336699);
    // Red at alpha 0x80, which the buffer must hold premultiplied.
    MakeFloat(pRoot, 50, 10, 30, 30, 0x80FF0000);
    // A per-side border is drawn with a plain GDI pen, which leaves alpha at 0.
    CProbeControl* pLine = MakeFloat(pRoot, 90, 10, 30, 30);
    pLine->SetBorderColor(0xFF00FF00);
    // Only a 1-pixel left border: x = 90 is border, while x = 100 inside the control is never
    // drawn.
    pLine->SetBorderSize(RECT{1, 0, 0, 0});
    window.manager.SetLayered(true);
    window.Show();
    window.Settle();

    EXPECT_EQ(window.Pixel(20, 20), 0xFF336699u);
    // The pen leaves alpha at 0, yet the pixel is expected to read opaque green, so the layered
    // paint must give such drawn pixels full alpha.
    EXPECT_EQ(window.Pixel(90, 20), 0xFF00FF00u);
    // Pixels that nothing painted stay zero, which is fully transparent.
    EXPECT_EQ(window.Pixel(150, 50), 0u);
    EXPECT_EQ(window.Pixel(100, 20), 0u);
    // Premultiplied, 0xFF red at alpha 0x80 becomes about 0xFF * 0x80 / 0xFF = 0x80, so red is
    // about equal to alpha; a tolerance of 2 allows for rounding.
    const DWORD dwHalf = window.Pixel(60, 20);
    EXPECT_NEAR(Alpha(dwHalf), 0x80, 2);
    EXPECT_NEAR(Red(dwHalf), Alpha(dwHalf), 2);
    // Checks the premultiplied rule on all 160 x 60 pixels: no colour channel may exceed alpha.
    // ASSERT stops at the first failure rather than reporting thousands.
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 160; ++x) {
            const DWORD c = window.Pixel(x, y);
            const BYTE a = Alpha(c);
            ASSERT_TRUE(Red(c) <= a && static_cast<BYTE>(c >> 8) <= a && static_cast<BYTE>(c) <= a)
                << x << "," << y << " " << std::hex << c;
        }
    }
}

TEST(PaintCycle, OffscreenSurfaceFollowsTheClientSizeEvenWhileUpdatesAreLocked)
{
    CHostWindow window(100, 80);
    auto* pRoot = new CProbeContainer;
    pRoot->SetBkColor(0xFF0000FF);
    window.manager.AttachDialog(pRoot);
    window.Show();
    window.Settle();
    ASSERT_EQ(window.OffscreenSize().cx, 100);

    // Updates are locked, then the window grows from 100 x 80 to 180 x 140.
    window.manager.LockUpdate(true);
    ::SetWindowPos(window.Handle(), nullptr, 0, 0, 180, 140, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    window.Paint();
    // The off-screen surface takes the new size even while updates are locked.
    EXPECT_EQ(window.OffscreenSize().cx, 180);
    EXPECT_EQ(window.OffscreenSize().cy, 140);
    // The layout stays pending and the root keeps its old width.
    EXPECT_TRUE(window.manager.IsUpdateNeeded());
    EXPECT_EQ(pRoot->GetPos().right, 100);  // not laid out
    // The pending layout does not make the window paint over and over: it comes to rest, nothing queued
    // and nothing left to paint, after one paint at most.
    const int nPaints = window.messagesSeen[WM_PAINT];
    // Waits until nothing is queued and no update region is left; PumpUntil returns false if that
    // does not happen before its timeout.
    EXPECT_TRUE(CHostWindow::PumpUntil([&] {
        return HIWORD(::GetQueueStatus(QS_ALLINPUT)) == 0 && !::GetUpdateRect(window.Handle(), nullptr, FALSE);
    }));
    EXPECT_LE(window.messagesSeen[WM_PAINT] - nPaints, 1);

    // After unlocking, a full invalidation and paint lay the root out to 180, and a pixel near the
    // new bottom-right corner takes the root's blue.
    window.manager.LockUpdate(false);
    window.manager.Invalidate();
    window.Paint();
    EXPECT_EQ(pRoot->GetPos().right, 180);
    EXPECT_EQ(window.Pixel(170, 130), 0xFF0000FFu);
}

TEST(PaintCycle, MinimumAndMaximumTrackingSizesAreWrittenOnlyWhereSet)
{
    CHostWindow window;
    // A zero width is treated as "not set", while the height of 300 is set.
    window.manager.SetMinInfo(0, 300);
    MINMAXINFO info = {};
    info.ptMinTrackSize = POINT{11, 12};
    info.ptMaxTrackSize = POINT{13, 14};
    info.ptMaxSize = POINT{15, 16};
    LRESULT lRes = 0;
    window.manager.MessageHandler(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), lRes);
    // The unset width leaves the caller's 11 as it was.
    EXPECT_EQ(info.ptMinTrackSize.x, 11);
    EXPECT_EQ(info.ptMinTrackSize.y, 300);
    EXPECT_EQ(info.ptMaxTrackSize.x, 13);
    EXPECT_EQ(info.ptMaxSize.y, 16);

    // The width of 640 is set and the zero height is left unset.
    window.manager.SetMaxInfo(640, 0);
    window.manager.MessageHandler(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info), lRes);
    EXPECT_EQ(info.ptMaxTrackSize.x, 640);
    // The maximised size takes the maximum width as well as the tracking size does.
    EXPECT_EQ(info.ptMaxSize.x, 640);
    EXPECT_EQ(info.ptMaxTrackSize.y, 14);
}

TEST(PaintCycle, WindowSettingsOfTheManager)
{
    CHostWindow window(100, 80);
    // Before a tree is attached the initial size resizes the window; afterwards it is only stored.
    window.manager.SetInitSize(220, 160);
    // Before a tree is attached, the initial size also resizes the client area to 220.
    EXPECT_EQ(window.manager.GetClientSize().cx, 220);
    window.manager.AttachDialog(new CProbeContainer);
    window.manager.SetInitSize(300, 200);
    EXPECT_EQ(window.manager.GetClientSize().cx, 220);
    EXPECT_EQ(window.manager.GetInitSize().cx, 300);

    RECT rc = {-5, -7, -9, 10};
    window.manager.Invalidate(rc);
    // Invalidate writes back to the rectangle it is given: negative coordinates become 0, so -5,
    // -7 and -9 are zeroed and 10 stays.
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right, 0);
    EXPECT_EQ(rc.bottom, 10);
}

// How often the manager at that address is listed; an address, as the manager may be gone.
int TimesListed(std::uintptr_t manager)
{
    int nListed = 0;
    // The process-wide list of every manager.
    const SkinUI::CStdPtrArray* pManagers = CPaintManagerUI::GetPaintManagers();
    for (int i = 0; i < pManagers->GetSize(); ++i) {
        // Compares addresses as integers, so the address of a destroyed manager can be searched
        // for without being dereferenced.
        if (reinterpret_cast<std::uintptr_t>(pManagers->GetAt(i)) == manager) ++nListed;
    }
    return nListed;
}

TEST(PaintCycle, AManagerIsListedOnceHoweverOftenItIsBoundAndLeavesTheListWithItsEnd)
{
    // Plain STATIC windows are used, so no manager's message handler is involved.
    const HWND hFirst =
        ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const HWND hSecond =
        ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    std::uintptr_t gone = 0;
    {
        CPaintManagerUI manager;
        // Binding twice to the same window and then to another must still list the manager only
        // once.
        manager.Init(hFirst, L"bound");
        manager.Init(hFirst, L"bound");
        manager.Init(hSecond, L"bound");
        EXPECT_EQ(TimesListed(reinterpret_cast<std::uintptr_t>(&manager)), 1);
        EXPECT_EQ(manager.GetPaintWindow(), hSecond);
        // Lookup by name is case-sensitive, and an empty name finds nothing.
        EXPECT_EQ(CPaintManagerUI::GetPaintManager(L"bound"), &manager);
        EXPECT_EQ(CPaintManagerUI::GetPaintManager(L"BOUND"), nullptr);
        EXPECT_EQ(CPaintManagerUI::GetPaintManager(L""), nullptr);
        // The address is kept before the manager goes out of scope at the closing brace.
        gone = reinterpret_cast<std::uintptr_t>(&manager);
    }
    // The destructor removes the manager from the list and from lookup by name.
    EXPECT_EQ(TimesListed(gone), 0);
    EXPECT_EQ(CPaintManagerUI::GetPaintManager(L"bound"), nullptr);
    ::DestroyWindow(hFirst);
    ::DestroyWindow(hSecond);
}

}  // namespace
