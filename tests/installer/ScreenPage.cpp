/*
 * Reads a window's client area off the screen and decides which wizard page it shows from the
 * colours inside control rectangles taken from the skin. Signs builds the list of page controls
 * and their rectangles once. PageOnScreen captures the pixels, then checks each sign in list
 * order. It counts only the pixels that no other sign's rectangle covers, and returns the first
 * sign where at least four in five of them pass its colour test.
 */
#include "ScreenPage.h"

#include "InstallerTestSupport.h"
#include "base/Handles.h"

#include <vector>

namespace InstallerTest {

namespace {

struct TPageSign {
    const wchar_t* pszPage;
    const wchar_t* pszControl;
    bool bButton;  // blue, or else a bar that is not white
    RECT rc = {};
};

// The client area of the window as it is on the screen, as 0x00RRGGBB rows.
std::vector<DWORD> ClientPixels(HWND hWnd, int& cx, int& cy)
{
    RECT rc = {};
    POINT origin = {0, 0};
    if (!::GetClientRect(hWnd, &rc) || !::ClientToScreen(hWnd, &origin)) return {};
    cx = rc.right;
    cy = rc.bottom;
    std::vector<DWORD> pixels(static_cast<size_t>(cx) * cy);
    const HDC hScreen = ::GetDC(nullptr);
    SkinUI::CMemoryDCHandle hMemory(::CreateCompatibleDC(hScreen));
    BITMAPINFO bmi = {};
    // The negative height makes the DIB top-down, so the pixel at (x, y) is at index y * cx + x,
    // and 32-bit BI_RGB keeps each pixel in one DWORD with blue in the low byte.
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pBits = nullptr;
    SkinUI::CBitmapHandle hBitmap(::CreateDIBSection(hScreen, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0));
    // If the DIB section cannot be made, no bits are copied and every pixel stays zero.
    if (pBits != nullptr) {
        const HGDIOBJ hOld = ::SelectObject(hMemory.Get(), hBitmap.Get());
        ::BitBlt(hMemory.Get(), 0, 0, cx, cy, hScreen, origin.x, origin.y, SRCCOPY);
        ::GdiFlush();
        const auto* pRow = static_cast<const DWORD*>(pBits);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = pRow[i] & 0xFFFFFF;
        ::SelectObject(hMemory.Get(), hOld);
    }
    ::ReleaseDC(nullptr, hScreen);
    return pixels;
}

bool IsBlue(DWORD rgb)
{
    const int r = (rgb >> 16) & 0xFF, b = rgb & 0xFF;
    // Green is ignored. For example, 0x3070E0 gives r = 48 and b = 224, so b is at least 180, b -
    // r = 176 is at least 60, and the pixel counts as blue.
    return b >= 180 && b - r >= 60;
}

bool IsWhite(DWORD rgb)
{
    return ((rgb >> 16) & 0xFF) >= 250 && ((rgb >> 8) & 0xFF) >= 250 && (rgb & 0xFF) >= 250;
}

bool Inside(const RECT& rc, int x, int y)
{
    return x >= rc.left && x < rc.right && y >= rc.top && y < rc.bottom;
}

// The signs, each page's control laid out as the skin places it.
const std::vector<TPageSign>& Signs()
{
    // Built on the first call only, so the skin file is read once and every later call reuses the
    // same rectangles.
    static const std::vector<TPageSign> signs = [] {
        std::vector<TPageSign> list = {{L"page_home", L"btn_Install", true},
                                       {L"page_fail", L"btn_Reinstall", true},
                                       {L"page_finished", L"btn_Run", true},
                                       {L"page_install", L"pro_Percent", false}};
        CSkinLayout layout(L"MainFrame.xml");
        for (TPageSign& sign : list)
            sign.rc = layout.Rect(sign.pszControl, sign.pszPage);
        return list;
    }();
    return signs;
}

}  // namespace

std::string PageOnScreen(HWND hWnd)
{
    int cx = 0, cy = 0;
    const std::vector<DWORD> pixels = ClientPixels(hWnd, cx, cy);
    if (pixels.empty()) return "";
    for (const TPageSign& sign : Signs()) {
        int nLooked = 0, nSign = 0;
        for (int y = sign.rc.top; y < sign.rc.bottom && y < cy; ++y) {
            for (int x = sign.rc.left; x < sign.rc.right && x < cx; ++x) {
                bool bShared = false;
                // Skips pixels inside any other sign's rectangle, so a page is known only by the
                // area its own control alone occupies.
                for (const TPageSign& other : Signs())
                    bShared |= &other != &sign && Inside(other.rc, x, y);
                if (bShared) continue;
                const DWORD rgb = pixels[static_cast<size_t>(y) * cx + x];
                ++nLooked;
                nSign += sign.bButton ? IsBlue(rgb) : !IsWhite(rgb);
            }
        }
        // Integer form of the 80 percent rule: 100 pixels looked at with 80 matching gives 800 >=
        // 800, a match, while 79 gives 790, not a match. A rectangle wholly shared or off the
        // client area looks at nothing and never matches.
        if (nLooked > 0 && nSign * 10 >= nLooked * 8) {
            const std::wstring strPage = sign.pszPage;
            return std::string(strPage.begin(), strPage.end());
        }
    }
    return "";
}

}  // namespace InstallerTest
