// Times a full repaint of the installer's home page, the real wizard built from MainFrame.xml of the
// skin package embedded in this program, against the floor every repaint of a window that size pays:
// a WM_PAINT that copies a ready 650 x 416 bitmap to the window. Both windows are normal ones, as the
// wizard is; each repaint is an invalidation of the whole client area and UpdateWindow.
#include "BenchSupport.h"

#include "App.h"
#include "InstallerLanguage.h"
#include "MainFrame.h"
#include "base/Handles.h"
#include "skin/LangManagerUI.h"

#include <cstdio>

using namespace BenchSupport;

namespace {

constexpr int kWidth = 650;
constexpr int kHeight = 416;
constexpr int kRuns = 200;

// The floor window's ready picture.
HDC g_hdcPicture = nullptr;

LRESULT CALLBACK FloorProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_PAINT) {
        PAINTSTRUCT ps = {};
        const HDC hdc = ::BeginPaint(hWnd, &ps);
        ::BitBlt(hdc, 0, 0, kWidth, kHeight, g_hdcPicture, 0, 0, SRCCOPY);
        ::EndPaint(hWnd, &ps);
        return 0;
    }
    if (uMsg == WM_ERASEBKGND) return 1;
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

std::vector<double> TimeFullRepaints(HWND hWnd)
{
    return TimeRuns(kRuns, [hWnd] {
        ::InvalidateRect(hWnd, nullptr, FALSE);
        ::UpdateWindow(hWnd);
    });
}

std::vector<double> TimeFloor()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FloorProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VexmoraHomeFloor";
    ::RegisterClassW(&wc);
    const HWND hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                        wc.hInstance, nullptr);
    BITMAPINFO bmi = {};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pBits = nullptr;
    const SkinUI::CBitmapHandle bitmap(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0));
    std::fill(static_cast<DWORD*>(pBits), static_cast<DWORD*>(pBits) + kWidth * kHeight, 0xFF304050u);
    const SkinUI::CMemoryDCHandle dc(::CreateCompatibleDC(nullptr));
    const HGDIOBJ hOld = ::SelectObject(dc.Get(), bitmap.Get());
    g_hdcPicture = dc.Get();
    ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(hWnd);
    Pump();
    std::vector<double> times = TimeFullRepaints(hWnd);
    ::DestroyWindow(hWnd);
    ::SelectObject(dc.Get(), hOld);
    g_hdcPicture = nullptr;
    return times;
}

}  // namespace

int main()
{
    struct CBenchApp : SkinUI::CUIApplication {
    } app;
    app.SetResType_ZipResource(AppConfig::kSkinFolder, AppConfig::kSkinZipPassword, AppConfig::kSkinResourceId,
                               AppConfig::kSkinResourceType);
    if (!app.CUIApplication::InitInstance(::GetModuleHandleW(nullptr))) return 1;
    SkinUI::CLangManagerUI::SetLanguage(AppConfig::kEnglishLangFolder, AppConfig::kEnglishLangName);
    std::vector<double> page;
    {
        CMainFrame frame;
        if (frame.Create(nullptr, L"", AppConfig::kMainWindowStyle, 0, 0, 0, 0, 0) == nullptr) return 1;
        ::ShowWindow(frame, SW_SHOWNOACTIVATE);
        ::UpdateWindow(frame);
        // The home page must have its picture, or an almost empty repaint would be timed.
        if (frame.GetManager()->GetImage(L"page_home.png") == nullptr) {
            std::fprintf(stderr, "the home page's background was not drawn\n");
            return 1;
        }
        page = TimeFullRepaints(frame);
        ::DestroyWindow(frame);
    }
    const std::vector<double> floor = TimeFloor();
    std::printf("home page from the embedded skin, %d x %d window (%d repaints each, median (min ... max)):\n", kWidth,
                kHeight, kRuns);
    std::printf("  %-46s %s\n", "floor: WM_PAINT copying a ready bitmap", Describe(Stats(floor), "us").c_str());
    std::printf("  %-46s %s\n", "full repaint of the home page", Describe(Stats(page), "us").c_str());
    PrintFigure("home page full repaint / WM_PAINT copying a ready bitmap", Stats(page), Stats(floor), "us", false,
                nullptr, 0);
    app.ExitInstance();
    return 0;
}
