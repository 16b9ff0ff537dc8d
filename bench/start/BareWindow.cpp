// The floor of the start benchmark: a program that links nothing of the installer (only the start-up
// probe's one source is compiled in), opens a layered 650 x 416 window and shows one ready bitmap. It
// reports like the installer does when VEXMORA_START_PROBE is set ("<checkpoint> <milliseconds since the
// process was created>" lines on its standard output: entry, native-window, first-paint) and then waits
// to be ended, so the benchmark can read its memory.
#include "StartupProbe.h"

#include <windows.h>

namespace {

constexpr int kWidth = 650;
constexpr int kHeight = 416;

// Shows a premultiplied picture in the layered window; false when the system refused.
bool ShowPicture(HWND hWnd)
{
    BITMAPINFO bmi = {};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pBits = nullptr;
    const HBITMAP hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hBitmap == nullptr) return false;
    auto* pPixels = static_cast<DWORD*>(pBits);
    for (int i = 0; i < kWidth * kHeight; ++i)
        pPixels[i] = 0xFF3060C0u;
    const HDC hdcMem = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ hOld = ::SelectObject(hdcMem, hBitmap);
    POINT ptSrc = {0, 0};
    SIZE size = {kWidth, kHeight};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const bool bShown = ::UpdateLayeredWindow(hWnd, nullptr, nullptr, &size, hdcMem, &ptSrc, 0, &blend, ULW_ALPHA) != 0;
    ::SelectObject(hdcMem, hOld);
    ::DeleteDC(hdcMem);
    ::DeleteObject(hBitmap);
    return bShown;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    StartupProbe::Mark("entry");
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = hInstance;
    wc.lpszClassName = L"VexmoraBareWindow";
    ::RegisterClassW(&wc);
    const HWND hWnd = ::CreateWindowExW(WS_EX_LAYERED, wc.lpszClassName, L"bare", WS_POPUP, 0, 0, kWidth, kHeight,
                                        nullptr, nullptr, hInstance, nullptr);
    StartupProbe::Mark("native-window");
    if (hWnd == nullptr || !ShowPicture(hWnd)) return 1;
    ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    StartupProbe::Mark("first-paint");
    MSG msg = {};
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0)
        ::DispatchMessageW(&msg);
    return 0;
}
