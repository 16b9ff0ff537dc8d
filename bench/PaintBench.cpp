// Times the paint manager on a window the size of the installer's wizard (650 x 416), layered and normal:
// a full repaint, a repaint after invalidating one 14 x 14 button, and the round trip of a notification
// queued by a worker thread and delivered on the window's thread.
#include "BenchSupport.h"
#include "control/ContainerUI.h"
#include "control/ControlUI.h"
#include "control/HorizontalLayoutUI.h"
#include "control/VerticalLayoutUI.h"
#include "manager/PaintManagerUI.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using SkinUI::CContainerUI;
using SkinUI::CControlUI;
using SkinUI::CPaintManagerUI;

using namespace BenchSupport;

namespace {

constexpr int kWidth = 650;
constexpr int kHeight = 416;

CControlUI* AddBlock(CContainerUI* pParent, int cy, DWORD dwColor, DWORD dwBorder = 0)
{
    auto* pControl = new CControlUI;
    pControl->SetFixedHeight(cy);
    pControl->SetBkColor(dwColor);
    if (dwBorder != 0) {
        pControl->SetBorderColor(dwBorder);
        pControl->SetBorderSize(1);
    }
    pParent->Add(pControl);
    return pControl;
}

// A tree shaped like the wizard's home page: caption bar, content rows, a progress-like bar, buttons.
CControlUI* BuildTree(CControlUI** ppButton)
{
    auto* pRoot = new SkinUI::CVerticalLayoutUI;
    pRoot->SetBkColor(0xFFF4F6FA);
    auto* pCaption = new SkinUI::CHorizontalLayoutUI;
    pCaption->SetFixedHeight(40);
    pCaption->SetBkColor(0xFF2A5CAA);
    pCaption->SetBkColor2(0xFF3B7DD8);
    pRoot->Add(pCaption);
    AddBlock(pCaption, 40, 0);
    auto* pClose = new CControlUI;
    pClose->SetFixedWidth(14);
    pClose->SetFixedHeight(14);
    pClose->SetBkColor(0xFFE04040);
    pClose->SetPadding(RECT{0, 13, 13, 0});
    pCaption->Add(pClose);
    *ppButton = pClose;
    for (int i = 0; i < 8; ++i) {
        AddBlock(pRoot, 30, i % 2 == 0 ? 0xFFFFFFFF : 0xFFE8ECF2, 0xFFC0C8D0);
    }
    AddBlock(pRoot, 8, 0x803B7DD8);
    auto* pButtons = new SkinUI::CHorizontalLayoutUI;
    pButtons->SetFixedHeight(60);
    pRoot->Add(pButtons);
    for (int i = 0; i < 3; ++i) {
        auto* pButton = new CControlUI;
        pButton->SetFixedWidth(120);
        pButton->SetBkColor(0xFF3B7DD8);
        pButton->SetBorderRound(SIZE{6, 6});
        pButtons->Add(pButton);
    }
    return pRoot;
}

class CRoundTrip : public SkinUI::INotifyUI {
public:
    void Notify(SkinUI::TNotifyUI&) override { ::SetEvent(hDelivered); }
    HANDLE hDelivered = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
};

// Median time from SendNotify on a worker until the listener runs on the window's thread.
double TimeNotifyRoundTrip(CPaintManagerUI& manager, CControlUI* pSender, int nRuns)
{
    CRoundTrip listener;
    manager.AddNotifier(&listener);
    std::vector<double> times;
    std::atomic<bool> bDone(false);
    std::thread worker([&] {
        for (int i = 0; i < nRuns; ++i) {
            LARGE_INTEGER start = {};
            LARGE_INTEGER end = {};
            ::QueryPerformanceCounter(&start);
            manager.SendNotify(pSender, L"progress", static_cast<WPARAM>(i), 0, true);
            ::WaitForSingleObject(listener.hDelivered, INFINITE);
            ::QueryPerformanceCounter(&end);
            times.push_back(Microseconds(start, end));
        }
        bDone = true;
    });
    while (!bDone) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Pump();
    }
    worker.join();
    manager.RemoveNotifier(&listener);
    ::CloseHandle(listener.hDelivered);
    return Median(times);
}

// Full and small repaint of a fresh window of the given kind; prints one line each.
void TimeRepaints(bool bLayered)
{
    const HWND hWnd = ::CreateWindowExW(0, L"VexmoraPaintBench", L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
    CPaintManagerUI manager;
    g_pManager = &manager;
    manager.Init(hWnd);
    CControlUI* pButton = nullptr;
    manager.AttachDialog(BuildTree(&pButton));
    manager.SetLayered(bLayered);
    ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hWnd);
    Pump();

    // Interleaved, so a burst of load elsewhere on the machine falls on both sides alike.
    std::vector<double> full;
    std::vector<double> small;
    for (int i = 0; i < 200; ++i) {
        full.push_back(TimeOnce([&] {
            manager.Invalidate();
            ::UpdateWindow(hWnd);
        }));
        small.push_back(TimeOnce([&] {
            pButton->Invalidate();
            ::UpdateWindow(hWnd);
        }));
    }
    const char* pKind = bLayered ? "layered" : "normal";
    std::printf("%-8s %-42s %s\n", pKind, "full repaint", Describe(Stats(full), "us").c_str());
    std::printf("%-8s %-42s %s\n", pKind, "repaint of one invalidated 14 x 14 button",
                Describe(Stats(small), "us").c_str());
    PrintFigure(bLayered ? "layered window: full repaint / repaint of one 14 x 14 button"
                         : "normal window: full repaint / repaint of one 14 x 14 button",
                Stats(full), Stats(small), "us", false, ">=", 20);
    if (bLayered) {
        const double roundTrip = TimeNotifyRoundTrip(manager, pButton, 2000);
        std::printf("%-8s %-42s %.3g us (median)\n", "", "queued notification round trip", roundTrip);
    }
    g_pManager = nullptr;
    ::DestroyWindow(hWnd);
}

}  // namespace

int main()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VexmoraPaintBench";
    ::RegisterClassW(&wc);
    std::printf(
        "paint manager, %d x %d window (200 repaints each, full and small interleaved, median (min ... max); 2000 "
        "round trips)\n",
        kWidth, kHeight);
    TimeRepaints(true);
    // The same tree in a normal window, which copies the painted area to the screen where a layered one
    // hands the compositor its buffer with the area as the dirty rectangle.
    TimeRepaints(false);
    return 0;
}
